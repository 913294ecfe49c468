#include "player/FixedTouchField2.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerEvent.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

Vec2 FixedTouchField2::pointerPosition(const Input& input, int pointerId) {
    // The pointer id is used as an index into this frame's touches, as the area always has.
    if (pointerId >= 0 && pointerId < input.touchCount()) return input.touches()[static_cast<size_t>(pointerId)].position;
    return input.mousePosition();
}

void FixedTouchField2::update() {
    if (Pressed) {
        const Vec2 current = pointerPosition(runtime().input(), PointerId);
        TouchDist = current - PointerOld;
        PointerOld = current;
    } else {
        TouchDist = Vec2(0.0f);
    }
}

void FixedTouchField2::onPointerDown(const PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
}

void FixedTouchField2::onPointerUp(const PointerEvent&) { Pressed = false; }

GLOAM_COMPONENT_BEGIN(FixedTouchField2)
    t.field("TouchDist", &FixedTouchField2::TouchDist);
    t.field("PointerOld", &FixedTouchField2::PointerOld);
    t.state("PointerId", &FixedTouchField2::PointerId);
    t.field("Pressed", &FixedTouchField2::Pressed);
GLOAM_COMPONENT_END

}  // namespace gloam
