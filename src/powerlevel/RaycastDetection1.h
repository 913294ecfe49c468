#pragma once
// Shows the on-screen clock buttons while the player looks at their switches from close
// by. Every frame a ray of `Range` goes from this object (the player's camera) along its
// forward axis: a hit on a collider tagged "Button1" shows Button1, one tagged "Button2" shows
// Button2, a hit on anything else changes nothing, and no hit at all hides both.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class RaycastDetection1 : public Component {
    GLOAM_COMPONENT(RaycastDetection1)
public:
    static constexpr const char* kTag1 = "Button1";
    static constexpr const char* kTag2 = "Button2";

    float Range = 0.7f;
    Ref<SceneObject> Button1;
    Ref<SceneObject> Button2;

    void start() override;
    void update() override;

private:
    void ViewCheck();

    bool m_reportedMissing = false;
};

}  // namespace gloam
