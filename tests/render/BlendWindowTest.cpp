// Blended materials drawn through a real window and GL context: alpha surfaces laid over
// the opaque ones farthest first whatever their order in the scene, additive glows adding
// their light unlit and fading into the fog. Each test skips when no display can be opened.

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <string>

namespace gloam {
namespace {

using test::expectNear;

class BlendWindowTest : public test::WindowFixture {
protected:
    SceneObject* object(const char* path) { return runtime.scene()->findByPath(path); }
};

// Colours by emission alone (no light, no ambient, no fog), so each layer's share is exact.
constexpr const char* kPanes = R"(
settings:
  render: {fogDensity: 0, ambient: [0, 0, 0]}
materials:
  - {name: BlendTestGreen, color: [0, 0, 0], emissionColor: [0, 1, 0], keywords: [_EMISSION]}
  - {name: BlendTestRed, color: [0, 0, 0, 0.5], emissionColor: [1, 0, 0], keywords: [_EMISSION], blend: alpha}
  - {name: BlendTestBlue, color: [0, 0, 0, 0.5], emissionColor: [0, 0, 1], keywords: [_EMISSION], blend: alpha}
objects:
  - name: Eye
    position: [0, 0, -3]
    components: [Camera: {}]
  - name: RedPane
    position: [0, 0, 1]
    scale: [2, 2, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestRed}]
  - name: BluePane
    position: [0, 0, 2]
    scale: [2, 2, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestBlue}]
  - name: Wall
    position: [0, 0, 3]
    scale: [20, 20, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestGreen}]
  - name: Hidden
    position: [0, 0, 4]
    scale: [2, 2, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestRed}]
)";

TEST_F(BlendWindowTest, AlphaSurfacesAreLaidOverTheOpaqueOnesFarthestFirst) {
    loadScene(kPanes, "BlendTest");
    // Blue over the green wall, then red over both; the pane behind the wall stays hidden.
    expectNear(frame().centre(), {128, 64, 64}, 3, "the nearer red pane is laid last");
    EXPECT_EQ(window->renderer().stats().blendedDraws, 6) << "three panes in view, back faces and front faces";

    object("RedPane")->transform().setLocalPosition(Vec3(0, 0, 2.5));
    expectNear(frame().centre(), {64, 64, 128}, 3, "moved behind the blue one, red is laid first");

    object("RedPane")->transform().setLocalPosition(Vec3(0, 0, 1));
    object("RedPane")->transform().setLocalEulerAngles(Vec3(0, 180, 0));
    expectNear(frame().centre(), {128, 64, 64}, 3, "a pane seen from behind still covers by its alpha");

    object("Wall")->setActive(false);
    expectNear(frame().centre(), {160, 0, 64}, 3, "the pane behind the wall shows once the wall is gone");
}

TEST_F(BlendWindowTest, AnAdditiveGlowAddsItsColourUnlitAndFadesIntoTheFog) {
    loadScene(R"(
settings:
  render: {fogDensity: 0, ambient: [0.5, 0.5, 0.5]}
materials:
  - {name: BlendTestGrey, color: [0.4, 0.4, 0.4]}
  - {name: BlendTestGlow, color: [0.6, 0.2, 0, 0.5], blend: additive}
objects:
  - name: Eye
    position: [0, 0, -3]
    components: [Camera: {}]
  - name: Glow
    scale: [2, 2, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestGlow}]
  - name: Wall
    position: [0, 0, 1]
    scale: [20, 20, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestGrey}]
  - name: Lamp
    position: [0, 0, -1]
    components: [Light: {type: Point, color: [0, 0, 1], intensity: 3, range: 5}]
)", "BlendTest");
    const test::Rgb glowing = frame().centre();
    object("Glow")->setActive(false);
    const test::Rgb wall = frame().centre();
    EXPECT_GT(wall.b, wall.r + 20) << "the blue lamp lights the wall";
    // Half the glow's colour over the wall's, and no share of the lamp or the ambient light.
    expectNear(glowing, {wall.r + 77, wall.g + 26, wall.b}, 3, "the glow adds half its colour");

    object("Glow")->setActive(true);
    object("Glow")->transform().setLocalEulerAngles(Vec3(0, 60, 0));
    expectNear(frame().centre(), {wall.r + 19, wall.g + 6, wall.b}, 3, "turned sixty degrees, a quarter of that");

    loadScene(R"(
settings:
  render: {fogDensity: 0.3, fogColor: [0, 0, 0.5], ambient: [0, 0, 0]}
materials:
  - {name: BlendTestGlow, color: [1, 1, 1, 1], blend: additive}
objects:
  - name: Eye
    components: [Camera: {}]
  - name: FarGlow
    position: [0, 0, 20]
    scale: [40, 40, 1]
    components: [MeshRenderer: {mesh: quad, material: BlendTestGlow}]
)", "BlendTest");
    expectNear(frame().centre(), {0, 0, 0}, 2, "deep in the fog a glow adds nothing, not the fog's colour");
}

}  // namespace
}  // namespace gloam
