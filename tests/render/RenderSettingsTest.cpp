// Fog and ambient light from a scene file's render settings.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

namespace gloam {
namespace {

// Loads a valid scene, one with bad values and an empty one into the same runtime, reading the
// RenderSettings service after each. A bad value must fall back to its default and be logged
// without making the load fail.
TEST(RenderSettingsTest, TheSceneSetsFogAndAmbientAndBadValuesKeepTheDarkDefault) {
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadFromText(
        "settings:\n  render: {fogColor: [0.1, 0.2, 0.3], fogDensity: 0.25, ambient: '#102030'}\nobjects: []\n", "Fog"));
    const RenderSettings* s = runtime.scene()->service<RenderSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fogColor, Color::rgba(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(s->fogDensity, 0.25f);
    EXPECT_NEAR(s->ambient.g, 0x20 / 255.0f, 1e-6f);

    // Only warnings from the next load may be counted.
    log::clearRecent();
    ASSERT_TRUE(runtime.scenes().loadFromText(
        "settings:\n  render: {fogDensity: -1, fogColor: dark, glow: 1}\nobjects: []\n", "BadFog"));
    // Fetched again because the service is reached through the scene, which the load has replaced.
    s = runtime.scene()->service<RenderSettings>();
    EXPECT_FLOAT_EQ(s->fogDensity, RenderSettings::kDefaultFogDensity);
    EXPECT_EQ(s->fogColor, RenderSettings::kDefaultFogColor);
    int warnings = 0;
    // rfind from position 0 matches only at the start of the line. All three bad entries stand on
    // the text's second line, hence the 2.
    for (const std::string& line : log::recent()) warnings += line.rfind("scene: BadFog.yaml:2:", 0) == 0;
    EXPECT_EQ(warnings, 3) << "one line with its place for each bad value";

    s = runtime.scenes().loadEmpty("Plain").service<RenderSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ambient, RenderSettings::kDefaultAmbient) << "a scene without render settings is dark";
}

}  // namespace
}  // namespace gloam
