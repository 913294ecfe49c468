/*
 * Registers the light's scene fields with their ranges, and gives drawing cleaned values and a
 * distance falloff.
 */
#include "platform/render/Light.h"

#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {
float finiteOrZero(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

float Light::safeIntensity() const { return finiteOrZero(intensity); }
float Light::safeRange() const { return finiteOrZero(range); }
float Light::safeSpotAngle() const { return std::isfinite(spotAngle) ? std::clamp(spotAngle, 1.0f, 179.0f) : 30.0f; }

GLOAM_COMPONENT_BEGIN(Light)
    t.field("type", &Light::lightType);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity, FieldRange::within(0, 1e4));
    t.field("range", &Light::range, FieldRange::within(0, 1e5));
    t.field("spotAngle", &Light::spotAngle, FieldRange::clampedTo(1, 179));
    t.field("castShadows", &Light::castShadows);
GLOAM_COMPONENT_END

float lampFalloff(float distance, float range) {
    // Written as negations so that NaN fails both tests and gives 0.
    if (!(range > 0) || !(distance >= 0)) return 0.0f;
    const float x = distance / range;
    const float x2 = x * x;
    // At half the range x2 is 0.25, the window 1 - 0.0625 = 0.9375, and the result 0.879 / 7.25,
    // about 0.12; at the full range the window is 0.
    const float window = std::clamp(1.0f - x2 * x2, 0.0f, 1.0f);
    return window * window / (1.0f + 25.0f * x2);
}

}  // namespace gloam
