#include "player/TouchArea.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerEvent.h"

namespace gloam {

Vec2 TouchArea::pointerPosition(const Input& input, int pointerId) {
    // The pointer id is used as an index into this frame's touches, as the area always has.
    if (pointerId >= 0 && pointerId < input.touchCount()) return input.touches()[static_cast<size_t>(pointerId)].position;
    return input.mousePosition();
}

void TouchArea::update() {
    if (Pressed) {
        const Vec2 current = pointerPosition(runtime().input(), PointerId);
        TouchDist = current - PointerOld;
        PointerOld = current;
    } else {
        TouchDist = Vec2(0.0f);
    }
}

void TouchArea::onPointerDown(const PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
}

void TouchArea::onPointerUp(const PointerEvent&) { Pressed = false; }

}  // namespace gloam
