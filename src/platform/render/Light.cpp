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

}  // namespace gloam
