#pragma once
// A light. Its component's enabled flag switches it: a disabled light shines nowhere while
// its object keeps its own state. Point and spot lights fade to nothing at `range`; a spot
// light shines along its object's forward axis within `spotAngle` (the full cone, degrees);
// a directional light shines along its forward axis everywhere.
//
// `castShadows` asks for a shadow map: a spot light (the flashlight) gets one depth image
// along its cone, a point lamp six, one per face of a cube around it. The renderer gives
// them to the flagged lights nearest the eye, as many as the shadow quality allows
// (ShadowMaps.h); directional lights throw none.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

enum class LightType { Point, Spot, Directional };
GLOAM_ENUM_NAMES(LightType, {"Point", static_cast<int>(LightType::Point)}, {"Spot", static_cast<int>(LightType::Spot)},
                 {"Directional", static_cast<int>(LightType::Directional)})

class Light : public Component {
    GLOAM_COMPONENT(Light)
public:
    LightType lightType = LightType::Point;  // scene files call it `type`
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool castShadows = false;

    // Intensity, range and angle as drawing uses them: NaN, infinite and negative values
    // (from a scene or from game code) read as 0, angles are kept inside 1..179 degrees.
    float safeIntensity() const;
    float safeRange() const;
    float safeSpotAngle() const;
};

// How much of a lamp's light reaches `distance` from it, as the surface shader shades it:
// smooth to nothing at its range; 0 for a range or distance that is no length.
float lampFalloff(float distance, float range);

}  // namespace gloam
