#pragma once
// A second touch area with the fields and behaviour of FixedTouchField2, as its own type.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class FixedTouchField : public Component {
    GLOAM_COMPONENT(FixedTouchField)
public:
    Vec2 TouchDist{0.0f};
    Vec2 PointerOld{0.0f};

protected:
    int PointerId = 0;

public:
    bool Pressed = false;

    void update() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
};

}  // namespace gloam
