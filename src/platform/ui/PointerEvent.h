#pragma once
// A pointer (finger or mouse) event routed to an interface element.

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Types.h"

namespace gloam {

struct PointerEvent {
    int pointerId = 0;           // touch finger id; -1 for the primary mouse button
    Vec2 position{0.0f};         // pixels, origin bottom-left
    Vec2 delta{0.0f};            // since the previous event of this pointer
    Vec2 pressPosition{0.0f};    // where the pointer went down
    Ref<SceneObject> hovered;    // the topmost element under the pointer; empty over none
    bool dragging = false;       // moved past the drag threshold since it went down
};

}  // namespace gloam
