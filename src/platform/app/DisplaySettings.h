#pragma once
// The run time's own settings for drawing in a window, kept in the settings store under
// keys of their own (the game's keys never start with "gloam."). A window reads them once
// when it opens; nothing reads the store while frames run.
//
//   "gloam.renderScale"  float, 0.25..1: the part of the window's resolution the 3-D view is
//                        drawn at and then scaled up; the interface is always drawn at the
//                        window's full resolution. Absent: 1, the picture as drawn before.
//   "gloam.frameCap"     int: frames a second at most, 10..1000, or 0 for no cap; the window
//                        sleeps out the rest of a frame instead of spinning. Absent: 60.
//   "gloam.shadowQuality" string, "off", "low" or "high": shadow maps for the lights that
//                        ask for them (ShadowMaps.h). Absent: "low" on a graphics chip, "off"
//                        on a software rasteriser, whose frame budget shadow maps would break.
//
// A value out of range is brought into it, a value that is no number is replaced by the
// default; each with a log line.

#include "platform/render/ShadowMaps.h"

#include <optional>
#include <string_view>

namespace gloam {

class SettingsStore;

struct DisplaySettings {
    static constexpr const char* kRenderScaleKey = "gloam.renderScale";
    static constexpr const char* kFrameCapKey = "gloam.frameCap";
    static constexpr const char* kShadowQualityKey = "gloam.shadowQuality";
    static constexpr float kDefaultRenderScale = 1.0f;
    static constexpr float kMinRenderScale = 0.25f;
    static constexpr int kDefaultFrameCap = 60;
    static constexpr int kMinFrameCap = 10;
    static constexpr int kMaxFrameCap = 1000;
    static constexpr ShadowQuality kDefaultShadowQuality = ShadowQuality::Low;

    float renderScale = kDefaultRenderScale;
    int frameCap = kDefaultFrameCap;
    // Empty when the store does not say: the window chooses by its renderer.
    std::optional<ShadowQuality> shadowQuality;

    // The quality a window on `rendererName` (GL_RENDERER) starts with when none is set.
    static ShadowQuality defaultShadowQualityFor(std::string_view rendererName);

    static DisplaySettings read(const SettingsStore& store);
};

}  // namespace gloam
