#pragma once
// Look input (a finger's or the mouse's movement, or the look axes made from it) is the
// movement of one frame, so it turns the view by itself: multiplied by the frame time it
// would turn a swipe half as far at 120 frames a second as at 60. The factor keeps the feel
// of one 60 Hz frame, and the game time scale still applies, so a paused game does not turn.

#include "platform/core/Time.h"

namespace gloam {

inline constexpr float kLookReferenceFrame = 1.0f / 60.0f;

inline float lookScale(const Time& time) { return time.timeScale * kLookReferenceFrame; }

}  // namespace gloam
