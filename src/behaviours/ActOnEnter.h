#pragma once
// A trigger volume that activates an object whenever the player walks in; other colliders
// are ignored. It acts on every entry, not only the first.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class ActOnEnter : public Component {
    GLOAM_COMPONENT(ActOnEnter)
public:
    Ref<SceneObject> m_GO;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace gloam
