#pragma once
// Shows the on-screen lamp-switch buttons while the player looks at their switches from close
// by. Every frame a ray of `Range` goes from this object (the player's camera) along its
// forward axis: a hit on a collider tagged "Foco1" shows CanvasFoco1, one tagged "Foco2" shows
// CanvasFoco2, a hit on anything else changes nothing, and no hit at all hides both.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class RaycastDetection : public Component {
    GLOAM_COMPONENT(RaycastDetection)
public:
    static constexpr const char* kTag1 = "Foco1";
    static constexpr const char* kTag2 = "Foco2";

    float Range = 0.7f;
    Ref<SceneObject> CanvasFoco1;
    Ref<SceneObject> CanvasFoco2;

    void start() override;
    void update() override;

private:
    void ViewCheck();

    bool m_reportedMissing = false;
};

}  // namespace gloam
