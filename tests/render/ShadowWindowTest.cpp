// Shadow maps drawn through a real window and GL context: a lit wall goes dark where an
// occluder stands between it and a light that casts shadows, for every face of a lamp's cube
// and along a spot's cone, and lights up again as soon as the occluder stops casting, moves
// away, turns to glass, or shadows are switched off. Each test skips when no display can be
// opened.

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Assets.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <string>

namespace gloam {
namespace {

class ShadowWindowTest : public test::WindowFixture {
protected:
    SceneObject* object(const char* path) { return runtime.scene()->findByPath(path); }
    gl::Renderer& renderer() { return window->renderer(); }
    // What one frame's drawing did (a screenshot draws the frame again, with nothing changed).
    const gl::RenderStats& step() {
        runtime.step(1.0f / 60);
        return renderer().stats();
    }
};

// Everything hangs under Rig, so turning it turns the whole picture: the camera sees the same
// frame, while the direction from the light to the shadow crosses another face of its cube.
// The light stands left of the camera's axis and shines at the middle of the wall; the
// occluder stands halfway between, so its shadow lies on the middle of the picture while
// the camera sees the occluder itself well to the left.
std::string riggedScene(const char* lightType) {
    return std::string(R"(
settings:
  render: {fogDensity: 0, ambient: [0, 0, 0]}
materials:
  - {name: ShadowTestWhite, color: [1, 1, 1]}
  - {name: ShadowTestGlass, color: [1, 1, 1, 0.3], blend: alpha}
objects:
  - name: Rig
    children:
      - name: Eye
        position: [0, 0, -5]
        components: [Camera: {fieldOfView: 40}]
      - name: Wall
        scale: [8, 8, 1]
        components: [MeshRenderer: {mesh: quad, material: ShadowTestWhite}]
      - name: Occluder
        position: [-0.75, 0, -1]
        scale: [0.4, 0.4, 0.4]
        components: [MeshRenderer: {mesh: box, material: ShadowTestWhite}]
      - name: Lamp
        position: [-1.5, 0, -2]
        rotation: [0, 36.87, 0]
        components: [Light: {type: )") +
           lightType + R"(, spotAngle: 60, intensity: 2, range: 10, castShadows: true}]
)";
}

constexpr int kShadowed = 12;  // at most, in shadow
constexpr int kLit = 60;       // at least, in the light

TEST_F(ShadowWindowTest, APointBehindAnOccluderIsDarkOnEveryFaceOfALampsCubeAndAlongASpotsCone) {
    struct Case {
        const char* name;
        const char* light;
        Vec3 rig;  // Euler angles of the whole picture
        ShadowQuality quality;
        int images;  // depth images the light takes
    };
    const Case cases[] = {
        {"lamp, +z face", "Point", {0, 0, 0}, ShadowQuality::Low, 6},
        {"lamp, +x face", "Point", {0, 90, 0}, ShadowQuality::Low, 6},
        {"lamp, -z face", "Point", {0, 180, 0}, ShadowQuality::Low, 6},
        {"lamp, -x face", "Point", {0, -90, 0}, ShadowQuality::Low, 6},
        {"lamp, -y face", "Point", {90, 0, 0}, ShadowQuality::Low, 6},
        {"lamp, +y face", "Point", {-90, 0, 0}, ShadowQuality::High, 6},
        {"spot", "Spot", {0, 0, 0}, ShadowQuality::Low, 1},
        {"spot pointing down", "Spot", {90, 30, 0}, ShadowQuality::High, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadScene(riggedScene(c.light), "ShadowTest");
        renderer().setShadowQuality(c.quality);
        object("Rig")->transform().setLocalEulerAngles(c.rig);
        MeshRenderer* occluder = object("Rig/Occluder")->getComponent<MeshRenderer>();
        Light* lamp = object("Rig/Lamp")->getComponent<Light>();
        ASSERT_TRUE(occluder && lamp);

        const test::Png png = frame();
        const int litBeside = png.at(113, 60).r;
        EXPECT_LE(png.centre().r, kShadowed) << "behind the occluder the wall is dark";
        EXPECT_GE(litBeside, kLit) << "beside its shadow the wall is lit";
        EXPECT_EQ(step().shadowImages, c.images);
        EXPECT_EQ(step().shadowImagesDrawn, 0) << "nothing moved: the depth images are kept";

        occluder->castShadows = false;
        EXPECT_GE(frame().centre().r, kLit) << "an occluder that casts no shadow leaves the wall lit";
        occluder->castShadows = true;

        const Vec3 at = object("Rig/Occluder")->transform().localPosition();
        object("Rig/Occluder")->transform().setLocalPosition(at + Vec3(0, 3, 0));
        EXPECT_GE(frame().centre().r, kLit) << "the shadow goes with the occluder";
        object("Rig/Occluder")->transform().setLocalPosition(at);
        EXPECT_GE(step().shadowImagesDrawn, 1) << "the image it comes back into is drawn anew";
        EXPECT_LE(frame().centre().r, kShadowed) << "and so does its shadow";

        occluder->material = runtime.assets().find<Material>("ShadowTestGlass");
        EXPECT_GE(frame().centre().r, kLit) << "glass throws no shadow";
        occluder->material = runtime.assets().find<Material>("ShadowTestWhite");

        renderer().setShadowQuality(ShadowQuality::Off);
        EXPECT_GE(frame().centre().r, kLit) << "with shadows off every light shines through";
        EXPECT_EQ(step().shadowImages, 0);
        renderer().setShadowQuality(c.quality);
        EXPECT_LE(frame().centre().r, kShadowed) << "and they come back when switched on";

        lamp->castShadows = false;
        EXPECT_GE(frame().centre().r, kLit) << "a light that casts no shadows shines through";
    }
}

TEST_F(ShadowWindowTest, OnlyTheFlaggedLightsNearestTheEyeGetShadowsAsManyAsTheQualityAllows) {
    // Three flagged lamps in a row behind the camera, none in the picture; low quality
    // shadows two of them, high all three, and an unflagged fourth never.
    loadScene(R"(
settings:
  render: {fogDensity: 0, ambient: [0, 0, 0]}
materials:
  - {name: ShadowTestWhite, color: [1, 1, 1]}
objects:
  - name: Eye
    position: [0, 0, -5]
    components: [Camera: {fieldOfView: 40}]
  - name: Wall
    scale: [8, 8, 1]
    components: [MeshRenderer: {mesh: quad, material: ShadowTestWhite}]
  - {name: Near, position: [0, 0, -1], components: [Light: {type: Point, range: 6, castShadows: true}]}
  - {name: Middle, position: [0, 0, -2], components: [Light: {type: Point, range: 6, castShadows: true}]}
  - {name: Far, position: [0, 0, -3], components: [Light: {type: Point, range: 6, castShadows: true}]}
  - {name: Plain, position: [0, 0, -4], components: [Light: {type: Point, range: 6}]}
)", "ShadowTest");
    renderer().setShadowQuality(ShadowQuality::Low);
    EXPECT_EQ(step().shadowLights, 2);
    EXPECT_EQ(renderer().stats().shadowImages, 12);
    renderer().setShadowQuality(ShadowQuality::High);
    EXPECT_EQ(step().shadowLights, 3);
    EXPECT_EQ(renderer().stats().shadowImages, 18);
    EXPECT_EQ(renderer().stats().shadowImagesDrawn, 18) << "a new quality draws every image anew";
}

}  // namespace
}  // namespace gloam
