#pragma once
// Hands a touch area's movement of the frame to a CameraLook, every frame.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class CameraLook;
class FixedTouchField2;

class TouchController : public Component {
    GLOAM_COMPONENT(TouchController)
public:
    Ref<FixedTouchField2> _FixedTouchField;
    Ref<CameraLook> _CameraLook;

    void update() override;
};

}  // namespace gloam
