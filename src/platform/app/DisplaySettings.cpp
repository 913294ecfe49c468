/*
 * Reads the stored display settings into a value whose numbers are already in range, so a window
 * can use them unchecked. Each key is handled alone: an absent one leaves the default, a bad one
 * is logged and then clamped or passed over. Shadow quality stays empty unless a known word is
 * stored, and a separate function picks one from the renderer's name.
 */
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
        // NaN has to be caught ahead of the clamp, whose comparisons would let it through
        // unchanged.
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
        // 0 goes round the clamp, which would make it 10; a stored 5 does become 10.
        s.frameCap = cap == 0 ? 0 : std::clamp(cap, kMinFrameCap, kMaxFrameCap);
        if (s.frameCap != cap)
            log::warn("settings", "\"{}\" = {} is outside {}..{} (or 0 for none); at most {} frames a second", kFrameCapKey,
                      cap, kMinFrameCap, kMaxFrameCap, s.frameCap);
    }
    if (store.hasKey(kShadowQualityKey)) {
        // A value of another type reads as empty (the store says so in the log): as the renderer suits.
        const std::string word = store.getString(kShadowQualityKey, "");
        ShadowQuality quality = kDefaultShadowQuality;
        if (shadowQualityFromName(word, quality))
            s.shadowQuality = quality;
        else if (!word.empty())
            log::warn("settings", "\"{}\" = \"{}\" is no shadow quality (off, low, high); shadows as the renderer suits",
                      kShadowQualityKey, word);
    }
    return s;
}

ShadowQuality DisplaySettings::defaultShadowQualityFor(std::string_view rendererName) {
    // Found anywhere in the name, case as written: "llvmpipe (LLVM)" gives Off.
    for (std::string_view software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (rendererName.find(software) != std::string_view::npos) return ShadowQuality::Off;
    return kDefaultShadowQuality;
}

}  // namespace gloam
