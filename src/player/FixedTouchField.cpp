#include "player/FixedTouchField.h"

#include "platform/core/Runtime.h"
#include "platform/ui/PointerEvent.h"
#include "player/FixedTouchField2.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void FixedTouchField::update() {
    if (Pressed) {
        const Vec2 current = FixedTouchField2::pointerPosition(runtime().input(), PointerId);
        TouchDist = current - PointerOld;
        PointerOld = current;
    } else {
        TouchDist = Vec2(0.0f);
    }
}

void FixedTouchField::onPointerDown(const PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
}

void FixedTouchField::onPointerUp(const PointerEvent&) { Pressed = false; }

GLOAM_COMPONENT_BEGIN(FixedTouchField)
    t.field("TouchDist", &FixedTouchField::TouchDist);
    t.field("PointerOld", &FixedTouchField::PointerOld);
    t.state("PointerId", &FixedTouchField::PointerId);
    t.field("Pressed", &FixedTouchField::Pressed);
GLOAM_COMPONENT_END

}  // namespace gloam
