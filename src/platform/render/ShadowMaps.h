#pragma once
// The plan of a view's shadows, without GL: which lights get depth images and through which
// projections the depth pass (gl/ShadowPass.h) draws them and the surface shader reads them.
//
// A spot light gets one depth image along its cone; a point lamp six, the faces of a cube
// around it (+x, -x, +y, -y, +z, -z, in that order, as the shader picks them by the largest
// axis of the direction from the lamp). Each image's field is a little wider than its face or
// cone, so that the soft filter still reads inside the image at the edge.
//
// The quality setting decides the size of the images, how many lights of a view get them
// (the flagged ones nearest the eye) and how many filtered depth comparisons soften an edge.

#include "platform/core/Types.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Registry.h"

#include <span>
#include <string_view>

namespace gloam {

enum class ShadowQuality { Off, Low, High };
GLOAM_ENUM_NAMES(ShadowQuality, {"off", static_cast<int>(ShadowQuality::Off)}, {"low", static_cast<int>(ShadowQuality::Low)},
                 {"high", static_cast<int>(ShadowQuality::High)})

struct ShadowQualityParams {
    int mapSize = 0;    // pixels a side of each depth image
    int maxLights = 0;  // shadowed lights in one view
    int taps = 0;       // filtered depth comparisons per shaded point (each over 2x2 texels)
    float spread = 0;   // the distance between taps, in texels
};

inline constexpr int kCubeFaces = 6;
inline constexpr int kMaxShadowLights = 4;
inline constexpr int kMaxShadowSlots = kMaxShadowLights * kCubeFaces;
inline constexpr int kMaxShadowTaps = 9;

ShadowQualityParams shadowParams(ShadowQuality quality);
const char* shadowQualityName(ShadowQuality quality);
bool shadowQualityFromName(std::string_view name, ShadowQuality& out);

// Depth images a light needs: 1 for a spot, 6 for a point lamp, none for a directional light.
int shadowSlotsOf(LightType type);

// Writes into `out` (at most `max`, never more than kMaxShadowLights) the indices of the
// lights that ask for shadows, those whose range reaches nearest to the eye first (equal
// reaches keep the list's order); returns how many.
int chooseShadowLights(std::span<const ViewLight> lights, Vec3 eye, int max, int* out);

// The view-projection of the light's depth image `face` (0 for a spot), its depth -1..1
// from a near plane just off the light to its range.
Mat4 shadowMatrix(const ViewLight& light, int face, int mapSize);

// The width of one texel of the light's images one metre from it; shaded points look up
// their shadow a little off their surface, by a few such widths at their distance, so that
// a surface never shadows itself.
float shadowTexelPerMetre(const ViewLight& light, int mapSize);

// The face a point lamp's image covers in the direction `fromLight`, as the shader picks it.
int cubeFaceOf(Vec3 fromLight);

}  // namespace gloam
