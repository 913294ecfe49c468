#pragma once
// The scene's fog and ambient light, read from the scene file's `settings: render:` map:
//
//   settings:
//     render: {fogColor: [0.02, 0.02, 0.03], fogDensity: 0.08, ambient: [0.04, 0.04, 0.05]}
//
// Missing values keep the dark default; a bad value is logged and keeps its default.
// Game code may change them while the scene plays (scene.service<RenderSettings>()).

#include "platform/core/Scene.h"
#include "platform/core/Types.h"

namespace gloam {

class RenderSettings : public SceneService {
public:
    static constexpr Color kDefaultFogColor{0.012f, 0.012f, 0.018f, 1.0f};
    static constexpr float kDefaultFogDensity = 0.07f;
    static constexpr Color kDefaultAmbient{0.035f, 0.035f, 0.045f, 1.0f};

    RenderSettings() = default;
    explicit RenderSettings(const Scene& scene);

    Color fogColor = kDefaultFogColor;
    float fogDensity = kDefaultFogDensity;  // exponential-squared fog per world unit, 0 = none
    Color ambient = kDefaultAmbient;

    // Density as drawing uses it: NaN and negative values read as no fog.
    float safeFogDensity() const;
};

}  // namespace gloam
