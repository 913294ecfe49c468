#pragma once
// Activates an object before this component's first frame.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class ActGO : public Component {
    GLOAM_COMPONENT(ActGO)
public:
    Ref<SceneObject> m_GO;

    void start() override;
};

}  // namespace gloam
