#pragma once
// A touch area (an interface element): between a pointer going down on it and going up,
// TouchDist is how far that pointer moved since the previous frame, in screen pixels; else
// (0, 0). The pointer is followed as the touch at index PointerId of the current touches,
// or the mouse when PointerId is no such index (the mouse buttons' negative ids included).

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Input;

class FixedTouchField2 : public Component {
    GLOAM_COMPONENT(FixedTouchField2)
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
};

}  // namespace gloam
