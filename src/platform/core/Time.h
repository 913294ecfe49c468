#pragma once
// Frame time. deltaTime is scaled by the game time scale (0 while paused);
// unscaledDeltaTime is the real step.

#include <cstdint>

namespace gloam {

struct Time {
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;          // game time scale; survives scene loads
    float fixedDeltaTime = 1.0f / 60.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped to this
    double time = 0;                       // scaled seconds since the run started
    double unscaledTime = 0;
    uint64_t frameCount = 0;
};

}  // namespace gloam
