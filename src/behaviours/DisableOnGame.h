#pragma once
// Keeps its object in the scene but undrawn: when it loads it switches off the object's
// mesh renderer. Colliders and everything else on the object go on working.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class MeshRenderer;

class DisableOnGame : public Component {
    GLOAM_COMPONENT(DisableOnGame)
public:
    void awake() override;

private:
    Ref<MeshRenderer> m_render;
};

}  // namespace gloam
