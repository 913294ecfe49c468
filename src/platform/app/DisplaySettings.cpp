#include "platform/app/DisplaySettings.h"

#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace gloam {

DisplaySettings DisplaySettings::read(const SettingsStore& store) {
    DisplaySettings s;
    if (store.hasKey(kRenderScaleKey)) {
        const float scale = store.getFloat(kRenderScaleKey, kDefaultRenderScale);
        if (!std::isfinite(scale)) {
            log::warn("settings", "\"{}\" = {} is no render scale; drawing at {}", kRenderScaleKey, scale, kDefaultRenderScale);
        } else {
            s.renderScale = std::clamp(scale, kMinRenderScale, 1.0f);
            if (s.renderScale != scale)
                log::warn("settings", "\"{}\" = {} is outside {}..1; drawing at {}", kRenderScaleKey, scale, kMinRenderScale,
                          s.renderScale);
        }
    }
    if (store.hasKey(kFrameCapKey)) {
        const int cap = store.getInt(kFrameCapKey, kDefaultFrameCap);
        s.frameCap = cap == 0 ? 0 : std::clamp(cap, kMinFrameCap, kMaxFrameCap);
        if (s.frameCap != cap)
            log::warn("settings", "\"{}\" = {} is outside {}..{} (or 0 for none); at most {} frames a second", kFrameCapKey,
                      cap, kMinFrameCap, kMaxFrameCap, s.frameCap);
    }
    if (store.hasKey(kShadowQualityKey)) {
        // A value of another type reads as the default (the store says so in the log).
        const std::string word = store.getString(kShadowQualityKey, shadowQualityName(kDefaultShadowQuality));
        if (!shadowQualityFromName(word, s.shadowQuality))
            log::warn("settings", "\"{}\" = \"{}\" is no shadow quality (off, low, high); shadows at {}", kShadowQualityKey,
                      word, shadowQualityName(s.shadowQuality));
    }
    return s;
}

}  // namespace gloam
