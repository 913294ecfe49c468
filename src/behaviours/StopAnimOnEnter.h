#pragma once
// A trigger volume that stops an animation where it is when the player walks in, by
// disabling its state animator; other colliders are ignored.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class StopAnimOnEnter : public Component {
    GLOAM_COMPONENT(StopAnimOnEnter)
public:
    Ref<StateAnimator> m_animator;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace gloam
