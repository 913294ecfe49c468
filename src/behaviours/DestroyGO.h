#pragma once
// Destroys an object before this component's first frame (at the end of that frame).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class DestroyGO : public Component {
    GLOAM_COMPONENT(DestroyGO)
public:
    Ref<SceneObject> m_GO;

    void start() override;
};

}  // namespace gloam
