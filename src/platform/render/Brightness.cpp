/*
 * Reads the stored view brightness and brings it into the range that drawing accepts.
 */
#include "platform/render/Brightness.h"

#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace gloam {

// Clamping alone would let NaN through; infinities also give the default, not an end of the range.
float Brightness::usable(float gamma) { return std::isfinite(gamma) ? std::clamp(gamma, kMin, kMax) : kDefault; }

float Brightness::read(const SettingsStore& store) {
    if (!store.hasKey(kKey)) return kDefault;
    const float stored = store.getFloat(kKey, kDefault);
    const float gamma = usable(stored);
    // NaN differs from everything, so it is logged too.
    if (gamma != stored)
        log::warn("settings", "\"{}\" = {} is outside {}..{}; the view is drawn at {}", kKey, stored, kMin, kMax, gamma);
    return gamma;
}

}  // namespace gloam
