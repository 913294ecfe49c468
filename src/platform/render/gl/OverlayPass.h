#pragma once
// A pass drawn over the finished frame: after every camera's 3-D pass and image effect,
// into the window's framebuffer, before the statistics text. The interface layer adds
// its canvases as one. The renderer leaves depth testing off and the full window as the
// viewport; a pass restores any other state it changes.

#include "platform/core/Types.h"

namespace gloam {
class Runtime;
}

namespace gloam::gl {

class OverlayPass {
public:
    virtual ~OverlayPass() = default;
    // `screen` is the drawable size in pixels; `dpiScale` pixels per window point.
    virtual void drawOverlay(Runtime& runtime, Vec2 screen, float dpiScale) = 0;
};

}  // namespace gloam::gl
