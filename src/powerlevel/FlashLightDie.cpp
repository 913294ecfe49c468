/*
 * Holds a light's intensity within the brightness limits and, while drainOverTime is set, lowers
 * it frame by frame. start() fetches the light and replaces unusable limits first, because Drain()
 * compares against them on every update.
 */
#include "powerlevel/FlashLightDie.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Light.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"

#include <cmath>

namespace gloam {

void FlashLightDie::start() {
    m_light = getComponent<Light>();
    // Limits and rates that are no numbers would make every comparison false and the
    // intensity a NaN; they count as 0.
    for (auto [value, name] : {std::pair{&maxbrightness, "maxbrightness"}, std::pair{&minbrightness, "minbrightness"},
                               std::pair{&drainRate, "drainRate"}}) {
        if (std::isfinite(*value)) continue;
        log::warn("powerlevel", "FlashLightDie on '{}': {} is {}, not a number of use; it counts as 0",
                  sceneObject().path(), name, *value);
        *value = 0.0f;
    }
}

void FlashLightDie::update() { guardedTick(*this, m_reportedMissing, [this] { Drain(); }); }

void FlashLightDie::Drain() {
    Light& light = *m_light;
    float intensity = light.intensity;
    if (!std::isfinite(intensity)) {
        // The flag keeps the warning to the first bad reading; the reset to minbrightness happens
        // each time.
        if (!m_reportedBadIntensity)
            log::warn("powerlevel", "FlashLightDie on '{}': intensity {} is no number; it starts again at {}",
                      sceneObject().path(), intensity, minbrightness);
        m_reportedBadIntensity = true;
        intensity = minbrightness;
    }
    if (intensity < minbrightness) intensity = minbrightness;
    else if (intensity > maxbrightness) intensity = maxbrightness;
    // Written back before the checks below, so a light that is disabled or not draining is still
    // clamped.
    light.intensity = intensity;

    if (!drainOverTime || !light.enabled()) return;
    // With drainRate 500, a frame of 0.02 s takes off 0.02 * 500 / 1000 = 0.01. The last step may
    // land just under minbrightness; the next tick's clamp lifts it back.
    if (light.intensity > minbrightness)
        light.intensity -= runtime().time().deltaTime * drainRate / 1000.0f;
}

GLOAM_COMPONENT_BEGIN(FlashLightDie)
    t.field("m_light", &FlashLightDie::m_light);
    t.field("drainOverTime", &FlashLightDie::drainOverTime);
    t.field("maxbrightness", &FlashLightDie::maxbrightness);
    t.field("minbrightness", &FlashLightDie::minbrightness);
    t.field("drainRate", &FlashLightDie::drainRate);
GLOAM_COMPONENT_END

}  // namespace gloam
