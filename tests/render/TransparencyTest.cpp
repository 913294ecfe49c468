// Blended materials: the order they are drawn in (farthest first, ties as listed), what a
// scene file declares, and as drawn: a pane over another lays its colour over the one
// behind whatever order the scene lists them in, hides nothing behind it, covers as well
// seen from behind, and a glow adds its light, unlit, less as it turns edge-on, nothing deep
// in fog.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Transparency.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <string>
#include <vector>

namespace gloam {
namespace {

TEST(Transparency, BlendedObjectsGoFarthestFirstAndEquallyFarOnesKeepTheirOrder) {
    std::vector<DrawItem> draws(5);
    const float z[] = {4, 9, 2, 9, 6};
    for (size_t i = 0; i < draws.size(); ++i) draws[i].centre = Vec3(0, 0, z[i]);
    struct Case {
        std::vector<int> picked;
        std::vector<int> drawn;
    } cases[] = {
        {{0, 1, 2, 3, 4}, {1, 3, 4, 0, 2}},
        {{3, 1}, {3, 1}},
        {{2, 0}, {0, 2}},
        {{}, {}},
    };
    std::vector<int> out;
    for (const Case& c : cases) {
        farthestFirst(draws, c.picked, Vec3(0, 0, 0), out);
        EXPECT_EQ(out, c.drawn);
    }
    // From the other end of the hall the order turns round.
    farthestFirst(draws, cases[0].picked, Vec3(0, 0, 12), out);
    EXPECT_EQ(out, (std::vector<int>{2, 0, 4, 1, 3}));
}

TEST(Transparency, AMaterialDeclaresHowItBlends) {
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(
materials:
  - {name: TestGlass, color: [0.6, 0.8, 0.9, 0.3], blend: alpha}
  - {name: TestHalo, emissionColor: [1, 0.9, 0.6], keywords: [_EMISSION], blend: additive}
  - {name: TestWall}
objects:
  - {name: Pane, components: [MeshRenderer: {mesh: quad, material: TestGlass}]}
)", "Blend", &errors));
    EXPECT_EQ(runtime.assets().find<Material>("TestGlass")->blend, BlendMode::Alpha);
    EXPECT_EQ(runtime.assets().find<Material>("TestHalo")->blend, BlendMode::Additive);
    EXPECT_EQ(runtime.assets().find<Material>("TestWall")->blend, BlendMode::Opaque);
    DrawItem item;
    item.renderer = runtime.scene()->findByPath("Pane")->getComponent<MeshRenderer>();
    EXPECT_EQ(blendOf(item), BlendMode::Alpha);

    errors.clear();
    EXPECT_FALSE(runtime.scenes().loadFromText("materials:\n  - {name: TestSmoke, blend: smoky}\nobjects: []\n", "Bad", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().text().find("smoky"), std::string::npos) << errors.front().text();
}

// Emissive panes in the dark, so each colour on screen is exactly what blending makes.
constexpr const char* kPanes = R"(
settings:
  render: {fogDensity: 0, ambient: [0, 0, 0]}
materials:
  - {name: TestRedPane, color: [0, 0, 0, 0.5], emissionColor: [1, 0, 0], keywords: [_EMISSION], blend: alpha}
  - {name: TestBluePane, color: [0, 0, 0, 0.5], emissionColor: [0, 0, 1], keywords: [_EMISSION], blend: alpha}
  - {name: TestGreenWall, color: [0, 0, 0], emissionColor: [0, 0.8, 0], keywords: [_EMISSION]}
  - {name: TestGlow, color: [0, 0, 0, 0.5], emissionColor: [0.6, 0.2, 0], keywords: [_EMISSION], blend: additive}
objects:
  - name: Eye
    position: [0, 0, -5]
    components:
      - Camera: {fieldOfView: 40, clearColor: [0, 0, 0]}
  # Listed nearest first: drawn as listed, the far pane would cover the near one.
  - {name: Near, position: [-0.5, 0, -1], components: [MeshRenderer: {mesh: quad, material: TestRedPane}]}
  - {name: Far, position: [-0.5, 0, 1], scale: [1, 1, 1], components: [MeshRenderer: {mesh: quad, material: TestBluePane}]}
  - {name: Wall, position: [1, 0, 2], scale: [1.2, 1.2, 1], components: [MeshRenderer: {mesh: quad, material: TestGreenWall}]}
  - {name: Halo, position: [1, -0.6, 0], scale: [1.2, 0.6, 1], components: [MeshRenderer: {mesh: quad, material: TestGlow}]}
)";

class TransparencyDrawTest : public test::WindowFixture {};

TEST_F(TransparencyDrawTest, PanesLayFarthestFirstHideNothingAndGlowsAdd) {
    loadScene(kPanes, "Panes");
    const test::Png png = frame();
    ASSERT_EQ(png.width, 160);
    // Where the panes overlap: red over (blue over black) = (0.5, 0, 0.25).
    test::expectNear(png.at(68, 60), {128, 0, 64}, 6, "the near pane over the far one");
    // The green wall through nothing, and through the glow below it: the glow's half added.
    const test::Rgb wall = png.at(104, 56);
    test::expectNear(wall, {0, 204, 0}, 6, "the wall as it is");
    const test::Rgb glowing = png.at(104, 72);
    test::expectNear(glowing, {77, 230, 0}, 8, "the glow adds half its light to the wall");
}

TEST_F(TransparencyDrawTest, APaneSeenFromBehindStillCoversByItsAlpha) {
    loadScene(kPanes, "Panes");
    runtime.scene()->findByPath("Near")->transform().setLocalEulerAngles(Vec3(0, 180, 0));
    test::expectNear(frame().at(68, 60), {128, 0, 64}, 6, "the near pane turned round, over the far one");
}

TEST_F(TransparencyDrawTest, AGlowAddsItsColourUnlitLessEdgeOnAndNothingDeepInFog) {
    loadScene(R"(
settings:
  render: {fogDensity: 0, ambient: [0.5, 0.5, 0.5]}
materials:
  - {name: TestGrey, color: [0.4, 0.4, 0.4]}
  - {name: TestWarmGlow, color: [0.6, 0.2, 0, 0.5], blend: additive}
objects:
  - name: Eye
    position: [0, 0, -3]
    components: [Camera: {}]
  - name: Glow
    scale: [2, 2, 1]
    components: [MeshRenderer: {mesh: quad, material: TestWarmGlow}]
  - name: Wall
    position: [0, 0, 1]
    scale: [20, 20, 1]
    components: [MeshRenderer: {mesh: quad, material: TestGrey}]
  - name: Lamp
    position: [0, 0, -1]
    components: [Light: {type: Point, color: [0, 0, 1], intensity: 3, range: 5}]
)", "Glow");
    const test::Rgb glowing = frame().centre();
    runtime.scene()->findByPath("Glow")->setActive(false);
    const test::Rgb wall = frame().centre();
    EXPECT_GT(wall.b, wall.r + 20) << "the blue lamp lights the wall";
    // Half the glow's colour over the wall's, and no share of the lamp or the ambient light.
    test::expectNear(glowing, {wall.r + 77, wall.g + 26, wall.b}, 3, "the glow adds half its colour");

    runtime.scene()->findByPath("Glow")->setActive(true);
    runtime.scene()->findByPath("Glow")->transform().setLocalEulerAngles(Vec3(0, 60, 0));
    test::expectNear(frame().centre(), {wall.r + 19, wall.g + 6, wall.b}, 3, "turned sixty degrees, a quarter of that");

    loadScene(R"(
settings:
  render: {fogDensity: 0.3, fogColor: [0, 0, 0.5], ambient: [0, 0, 0]}
materials:
  - {name: TestWhiteGlow, color: [1, 1, 1, 1], blend: additive}
objects:
  - name: Eye
    components: [Camera: {}]
  - name: FarGlow
    position: [0, 0, 20]
    scale: [40, 40, 1]
    components: [MeshRenderer: {mesh: quad, material: TestWhiteGlow}]
)", "FarGlow");
    test::expectNear(frame().centre(), {0, 0, 0}, 2, "deep in the fog a glow adds nothing, not the fog's colour");
}

}  // namespace
}  // namespace gloam
