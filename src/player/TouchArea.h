#pragma once
// A touch area (an interface element): between a pointer going down on it and going up,
// TouchDist is how far that pointer moved since the previous frame, in screen pixels; else
// (0, 0). The pointer is followed as the touch at index PointerId of the current touches,
// or the mouse when PointerId is no such index (the mouse buttons' negative ids included).
// FixedTouchField2 and FixedTouchField are two component types with this behaviour.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Input;

class TouchArea : public Component {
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

    // Where the area follows a pointer: the touch at that index, else the mouse.
    static Vec2 pointerPosition(const Input& input, int pointerId);

protected:
    // The shared fields, for the registration of each touch-area type.
    template <class T>
    static void describeTouchArea(TypeBuilder<T>& t) {
        t.template field<Vec2>("TouchDist", &TouchArea::TouchDist);
        t.template field<Vec2>("PointerOld", &TouchArea::PointerOld);
        t.template state<int>("PointerId", &TouchArea::PointerId);
        t.template field<bool>("Pressed", &TouchArea::Pressed);
    }
};

}  // namespace gloam
