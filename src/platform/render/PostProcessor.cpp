/*
 * Copies the component's editable fields into a PostSettings whose numbers are finite and in
 * range, and registers those fields by name. settings() builds a new copy on each call and leaves
 * the fields as they were.
 */
#include "platform/render/PostProcessor.h"

#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {
// Clamping alone would let NaN through. Infinity takes the fallback too, not the nearest limit:
// exposure 12 becomes 8, infinite exposure 1.
float clampOr(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
}  // namespace

PostSettings PostProcessor::settings() const {
    PostSettings s;
    // The fallbacks match the defaults of PostSettings, not the component's own: a NaN vignette
    // gives 0, not 0.45.
    s.exposure = clampOr(exposure, 0.0f, 8.0f, 1.0f);
    s.contrast = clampOr(contrast, 0.0f, 3.0f, 1.0f);
    s.saturation = clampOr(saturation, 0.0f, 2.0f, 1.0f);
    // Alpha is 1 whatever the field holds.
    s.tint = {clampOr(tint.r, 0.0f, 4.0f, 1.0f), clampOr(tint.g, 0.0f, 4.0f, 1.0f), clampOr(tint.b, 0.0f, 4.0f, 1.0f), 1.0f};
    s.toneMapping = toneMapping;
    s.vignette = clampOr(vignette, 0.0f, 1.0f, 0.0f);
    s.chromaticAberration = clampOr(chromaticAberration, 0.0f, 1.0f, 0.0f);
    s.grain = clampOr(grain, 0.0f, 1.0f, 0.0f);
    s.scanlines = clampOr(scanlines, 0.0f, 1.0f, 0.0f);
    s.scanlineWidth = clampOr(scanlineWidth, 1.0f, 64.0f, 2.0f);
    s.scanlineSpeed = clampOr(scanlineSpeed, -1000.0f, 1000.0f, 0.0f);
    return s;
}

GLOAM_COMPONENT_BEGIN(PostProcessor)
    t.field("exposure", &PostProcessor::exposure);
    t.field("contrast", &PostProcessor::contrast);
    t.field("saturation", &PostProcessor::saturation);
    t.field("tint", &PostProcessor::tint);
    t.field("toneMapping", &PostProcessor::toneMapping);
    t.field("vignette", &PostProcessor::vignette);
    t.field("chromaticAberration", &PostProcessor::chromaticAberration);
    t.field("grain", &PostProcessor::grain);
    t.field("scanlines", &PostProcessor::scanlines);
    t.field("scanlineWidth", &PostProcessor::scanlineWidth);
    t.field("scanlineSpeed", &PostProcessor::scanlineSpeed);
GLOAM_COMPONENT_END

}  // namespace gloam
