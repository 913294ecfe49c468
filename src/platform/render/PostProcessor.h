#pragma once
// The full-screen image effect of a camera: colour grading, vignette, chromatic
// aberration, film grain and scan lines, applied after the 3-D pass. It works while its
// component is enabled (the game flips that flag). On a camera's object it serves that
// camera; on an object without a camera it serves every camera that has none of its own.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

// The effect's values as drawing uses them, each kept inside its working range.
struct PostSettings {
    float exposure = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    Color tint{1, 1, 1, 1};
    bool toneMapping = false;
    float vignette = 0.0f;
    float chromaticAberration = 0.0f;
    float grain = 0.0f;
    float scanlines = 0.0f;
    float scanlineWidth = 2.0f;
    float scanlineSpeed = 0.0f;
};

class PostProcessor : public Component {
    GLOAM_COMPONENT(PostProcessor)
public:
    // Colour grading.
    float exposure = 1.0f;      // multiplies the colour, 0..8
    float contrast = 1.1f;      // around middle grey, 0..3
    float saturation = 0.8f;    // 0 grey .. 1 unchanged .. 2
    Color tint{0.95f, 1.0f, 1.0f, 1.0f};
    bool toneMapping = false;   // compress bright values instead of clipping them
    // Lens and film.
    float vignette = 0.45f;             // darkening of the corners, 0..1
    float chromaticAberration = 0.3f;   // colour fringes towards the edges, 0..1
    float grain = 0.06f;                // film grain, 0..1
    // Scan lines.
    float scanlines = 0.0f;       // strength, 0..1
    float scanlineWidth = 2.0f;   // pixels per line, 1..64
    float scanlineSpeed = 20.0f;  // pixels per second the lines roll, -1000..1000

    PostSettings settings() const;
};

}  // namespace gloam
