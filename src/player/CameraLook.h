#pragma once
// Touch look on the camera it sits on: pitch within -90..90 degrees on its own transform,
// yaw on PlayerBody, from LockAxis (pixels moved this frame) at Sensivity / 60 degrees per
// pixel, whatever the frame rate (see LookScale.h). Sensivity follows the slider m_slider.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Slider;

class CameraLook : public Component {
    GLOAM_COMPONENT(CameraLook)
public:
    float XMove = 0;
    float YMove = 0;
    float XRotation = 0;
    Ref<Transform> PlayerBody;
    Vec2 LockAxis{0.0f};
    float Sensivity = 40;
    Ref<Slider> m_slider;

    void update() override;

private:
    bool m_reportedBadStep = false;
};

}  // namespace gloam
