// Drawing through a real window and GL context (Xvfb or SDL's offscreen driver with Mesa's
// software renderer). Each test skips when no display can be opened.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/PostProcessor.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <filesystem>
#include <string>

namespace gloam {
namespace {

using test::expectNear;
using test::Png;
using test::Rgb;

// A window of 160x120 pixels showing whatever scene the test loads.
class RenderWindowTest : public test::WindowFixture {
protected:
    // Every scene gets the same name; a test that loads twice replaces its first scene.
    void load(const std::string& yaml) { loadScene(yaml, "RenderTest"); }

    template <class T>
    T* component(const char* object) {
        // Gives null for an unknown path or an absent component. The tests use the result
        // unchecked, so a path has to match the YAML exactly, with children written as
        // Parent/Child.
        SceneObject* o = runtime.scene()->findByPath(object);
        return o ? o->getComponent<T>() : nullptr;
    }
};

// No fog and no ambient light: every colour on screen comes from a light or an emission.
constexpr const char* kDarkSettings = "settings:\n  render: {fogDensity: 0, ambient: [0, 0, 0]}\n";

TEST_F(RenderWindowTest, ALitWallShowsItsLightsColourAndGoesBlackWhenTheLightIsDisabled) {
    load(std::string(kDarkSettings) + R"(
materials:
  - {name: RenderTestWhite, color: [1, 1, 1]}
objects:
  - name: Eye
    position: [0, 0, -5]
    components:
      - Camera: {fieldOfView: 40, clearColor: [0, 0, 0.5]}
  - name: Wall
    scale: [3, 3, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestWhite}
  - name: Lamp
    position: [0, 0, -2]
    components:
      - Light: {type: Point, color: [1, 0.5, 0.25], intensity: 1, range: 10}
)");
    Png lit = frame();
    ASSERT_EQ(lit.width, 160);
    ASSERT_EQ(lit.height, 120);
    // Copied out because it is compared again further down, after the light has been off and on.
    const Rgb c = lit.centre();
    EXPECT_GT(c.r, 60) << "the wall is lit";
    // The wall is white, so its colour keeps the light's ratio of 1 to 0.5 to 0.25. Scaling green
    // and blue up to red scales their rounding errors too, hence the wider tolerance for blue. The
    // exact brightness is left open.
    EXPECT_NEAR(c.g * 2.0, c.r, 3.0) << "in the light's colour";
    EXPECT_NEAR(c.b * 4.0, c.r, 6.0);
    // At 5 units a 40 degree view is about 3.6 high and the wall only 3, so the corner lies
    // outside it. Blue is 0.5 * 255, rounded to 128.
    expectNear(lit.at(2, 2), {0, 0, 128}, 1, "outside the wall the camera's clear colour shows");

    component<Light>("Lamp")->setEnabled(false);
    expectNear(frame().centre(), {0, 0, 0}, 1, "without its light the wall is black");

    component<Light>("Lamp")->setEnabled(true);
    // A negative scale on one axis reverses the winding of the triangles. Unless the renderer
    // allows for that, the front would be taken for the back.
    runtime.scene()->findByPath("Wall")->transform().setLocalScale(Vec3(-3, 3, 1));
    expectNear(frame().centre(), c, 1, "a mirrored wall still shows its front");
}

TEST_F(RenderWindowTest, AFlashlightLightsOnlyInsideItsCone) {
    load(std::string(kDarkSettings) + R"(
materials:
  - {name: RenderTestWhite, color: [1, 1, 1]}
objects:
  - name: Eye
    position: [0, 0, -5]
    components:
      - Camera: {fieldOfView: 40}
    children:
      - name: Flashlight
        components:
          - Light: {type: Spot, spotAngle: 20, intensity: 2, range: 20}
  - name: Wall
    scale: [10, 10, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestWhite}
)");
    Png png = frame();
    EXPECT_GT(png.centre().r, 100) << "where it points";
    // The cone reaches 10 degrees from its axis. Pixel 10 is about 70 left of the middle, and 60
    // pixels correspond to tan 20, so it lies near atan(70 / 60 * 0.364) = 23 degrees.
    expectNear(png.at(10, 60), {0, 0, 0}, 1, "twenty degrees off its axis the wall stays dark");

    // Turns the light by the angle of pixel 10. As the flashlight sits at the camera's own
    // position, the angle on screen and the angle of the beam agree.
    runtime.scene()->findByPath("Eye/Flashlight")->transform().setLocalEulerAngles(Vec3(0, -23, 0));
    png = frame();
    EXPECT_LT(png.centre().r, 2) << "turned away, the middle goes dark";
    EXPECT_GT(png.at(10, 60).r, 30) << "and the edge it now points at is lit";
}

TEST_F(RenderWindowTest, EmissionGlowsOnlyWhileTheMaterialKeywordIsOnAndFogSwallowsFarObjects) {
    load(std::string(kDarkSettings) + R"(
materials:
  - {name: RenderTestGlow, color: [0, 0, 0], emissionColor: [0, 1, 0], keywords: [_EMISSION]}
objects:
  - name: Eye
    position: [0, 0, -3]
    components:
      - Camera: {}
  - name: Lamp
    scale: [4, 4, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestGlow}
)");
    // The base colour is black and the scene has no lights, so green can come only from the
    // emission.
    expectNear(frame().centre(), {0, 255, 0}, 1, "the keyword makes it glow");
    Material* glow = runtime.assets().find<Material>("RenderTestGlow");
    ASSERT_NE(glow, nullptr);
    // Changes the shared material itself, not a copy held by the lamp, so the next frame shows it
    // with no reload.
    glow->disableKeyword("_EMISSION");
    expectNear(frame().centre(), {0, 0, 0}, 1, "without it the lamp is dark");
    // Switched back on because the next scene uses this material without declaring it, and relies
    // on it outliving the scene that did. A dark lamp there would make the fog check prove less.
    glow->enableKeyword("_EMISSION");

    load(R"(
settings:
  render: {fogDensity: 0.2, fogColor: [0.5, 0, 0], ambient: [0, 0, 0]}
objects:
  - name: Eye
    components:
      - Camera: {}
  - name: FarLamp
    position: [0, 0, 20]
    scale: [40, 40, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestGlow}
)");
    // Any of the lamp's light coming through would show as green; 0.5 * 255 rounds to the red of
    // 128.
    expectNear(frame().centre(), {128, 0, 0}, 2, "twenty units into dense fog only the fog colour is left");
}

TEST_F(RenderWindowTest, ActiveCamerasDrawByDepthInTheirViewports) {
    load(R"(
objects:
  - name: Main
    components:
      - Camera: {depth: 0, clearColor: [1, 0, 0]}
  - name: Inset
    components:
      - Camera: {depth: 1, clearColor: [0, 0, 1], viewport: [0.5, 0, 0.5, 1]}
  - name: Security
    active: false
    components:
      - Camera: {depth: 2, clearColor: [0, 1, 0]}
)");
    Png png = frame();
    // The viewport gives x, y, width and height as fractions, so Inset starts at pixel 80 of 160.
    // The two samples at 20 and 140 lie well inside either half.
    expectNear(png.at(20, 60), {255, 0, 0}, 1, "the left half is the main camera's");
    expectNear(png.at(140, 60), {0, 0, 255}, 1, "the right half is the deeper inset camera's");

    // Security has no viewport of its own, so it fills the window, and its depth of 2 makes it
    // draw after the other two.
    runtime.scene()->findByPath("Security")->setActive(true);
    png = frame();
    expectNear(png.at(20, 60), {0, 255, 0}, 1, "an activated camera of the greatest depth covers everything");
    expectNear(png.at(140, 60), {0, 255, 0}, 1, "");

    runtime.scene()->findByPath("Security")->setActive(false);
    runtime.scene()->findByPath("Main")->setActive(false);
    png = frame();
    // Main's red filled this half in an earlier frame, so black here shows that the window is
    // cleared even where no camera draws.
    expectNear(png.at(20, 60), {0, 0, 0}, 1, "where no camera draws the window is black");
    expectNear(png.at(140, 60), {0, 0, 255}, 1, "");
}

TEST_F(RenderWindowTest, AHeldPictureIsDrawnOverTheWorldByTheCameraThatOverlaysItsLayer) {
    load(std::string(kDarkSettings) + R"(
materials:
  - {name: RenderTestRed, color: [0, 0, 0], emissionColor: [1, 0, 0], keywords: [_EMISSION]}
  - {name: RenderTestGreen, color: [0, 0, 0], emissionColor: [0, 1, 0], keywords: [_EMISSION]}
objects:
  - name: Eye
    position: [0, 0, -3]
    components:
      - Camera: {cullingMask: [Walls, HeldPicture], overlayLayers: [HeldPicture]}
  - name: Wall
    layer: Walls
    scale: [4, 4, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestRed}
  - name: Picture
    layer: 12
    position: [0, 0, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestGreen}
)");
    Png png = frame();
    // The picture is at z = 1 and the wall at 0, with the eye at -3, so an ordinary depth test
    // would hide the picture. The object gives its layer as the number 12 while the camera names
    // HeldPicture; both have to mean the same layer.
    expectNear(png.centre(), {0, 255, 0}, 1, "the picture behind the wall shows over it");
    expectNear(png.at(40, 60), {255, 0, 0}, 1, "the wall around it");

    // HeldPicture is still in the culling mask, so the picture is drawn, but now it competes in
    // depth with the wall.
    component<Camera>("Eye")->overlayLayers = LayerMask{};
    expectNear(frame().centre(), {255, 0, 0}, 1, "drawn with the world, the wall hides it");
    // Now the reverse: the layer is an overlay again but no longer in the culling mask, and the
    // mask has the last word.
    component<Camera>("Eye")->cullingMask = LayerMask::of(layers::Walls);
    component<Camera>("Eye")->overlayLayers = LayerMask::of(layers::HeldPicture);
    expectNear(frame().centre(), {255, 0, 0}, 1, "an overlay layer outside the culling mask is not drawn");
}

TEST_F(RenderWindowTest, TheImageEffectDarkensTheCornersOnlyWhileEnabled) {
    load(R"(
objects:
  - name: Eye
    components:
      - Camera: {clearColor: [0.6, 0.6, 0.6]}
      - PostProcessor: {vignette: 1, grain: 0, chromaticAberration: 0, saturation: 1, contrast: 1, tint: [1, 1, 1]}
)");
    Png png = frame();
    // Grain, colour shift, saturation, contrast and tint are all set to neutral values in the
    // scene, so a difference between these two pixels comes from the vignette.
    const Rgb centre = png.centre(), corner = png.at(1, 1);
    EXPECT_NEAR(centre.r, 153, 2) << "the middle keeps its colour";
    EXPECT_LT(corner.r, centre.r - 60) << "the vignette darkens the corners";

    component<PostProcessor>("Eye")->setEnabled(false);
    png = frame();
    // 0.6 * 255 = 153, the clear colour untouched.
    expectNear(png.at(1, 1), {153, 153, 153}, 1, "switched off, the camera's image is shown as drawn");
}

TEST_F(RenderWindowTest, TheBrightnessLiftsTheDarkOfTheWorldButNotTheClearColour) {
    load(R"(
settings:
  render: {fogDensity: 0, ambient: [0.25, 0.25, 0.25]}
materials:
  - {name: RenderTestWhite, color: [1, 1, 1]}
objects:
  - name: Eye
    position: [0, 0, -5]
    components:
      - Camera: {fieldOfView: 40, clearColor: [0, 0, 0.25]}
  - name: Wall
    scale: [3, 3, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestWhite}
)");
    struct Case {
        float gamma;
        int wall;  // 255 x 0.25^(1/gamma)
    };
    // With no lights, the white wall shows just the ambient 0.25. Gamma 1 leaves 63.75, rounded to
    // 64; gamma 2 takes the square root, 0.5, giving 128; gamma 2.5 raises it to the power 0.4,
    // about 0.574, giving 147.
    for (const Case& c : {Case{1.0f, 64}, Case{2.0f, 128}, Case{2.5f, 147}}) {
        SCOPED_TRACE(c.gamma);
        runtime.setDisplayGamma(c.gamma);
        const Png shot = frame();
        expectNear(shot.centre(), {c.wall, c.wall, c.wall}, 2, "the ambient-lit wall");
        // The clear colour has the same 0.25 in blue, so if the gamma were applied to the finished
        // image this pixel would rise along with the wall.
        expectNear(shot.at(2, 2), {0, 0, 64}, 1, "the clear colour stays");
    }
}

TEST_F(RenderWindowTest, OnlyACameraWithAnImageEffectDrawsThroughAnOffScreenImage) {
    load(R"(
objects:
  - name: Eye
    components:
      - Camera: {clearColor: [0.6, 0.6, 0.6]}
      - PostProcessor: {enabled: false, vignette: 1}
)");
    expectNear(frame().centre(), {153, 153, 153}, 1, "drawn straight into the window");
    EXPECT_EQ(window->renderer().stats().offscreenCameras, 0);
    // Asked before an effect has been enabled in this test. What becomes of the image once the
    // effect is switched off again is not tested.
    EXPECT_FALSE(window->renderer().hasOffscreenTarget()) << "no image is made that nothing needs";

    component<PostProcessor>("Eye")->setEnabled(true);
    // The counters describe a drawn frame, so one has to be drawn after the switch before they are
    // read.
    frame();
    EXPECT_EQ(window->renderer().stats().offscreenCameras, 1);
    EXPECT_TRUE(window->renderer().hasOffscreenTarget());
}

TEST_F(RenderWindowTest, ALowerRenderScaleDrawsASmallerViewAndTheInterfaceAtFullResolution) {
    load(std::string(kDarkSettings) + R"(
materials:
  - {name: RenderTestGreen, color: [0, 0, 0], emissionColor: [0, 1, 0], keywords: [_EMISSION]}
objects:
  - name: Eye
    position: [0, 0, -3]
    components:
      - Camera: {clearColor: [0, 0, 0]}
  - name: Panel
    position: [2.13, 0, 0]
    scale: [4, 4, 1]
    components:
      - MeshRenderer: {mesh: quad, material: RenderTestGreen}
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Red
        components:
          - UIRect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [41, 31], sizeDelta: [20, 20]}
          - Image: {color: [1, 0, 0, 1]}
)");
    // Across the panel's edge the upscaled view blends, the window-sized one does not.
    auto blendedOnMiddleRow = [](const Png& png) {
        // Counts pixels that are neither background nor full green. The panel glows at 255 on
        // black, so values between 20 and 235 arise only where the two are mixed.
        int n = 0;
        for (int x = 0; x < png.width; ++x) n += png.at(x, 60).g > 20 && png.at(x, 60).g < 235 ? 1 : 0;
        return n;
    };
    Png full = frame();
    EXPECT_EQ(window->renderer().stats().viewPixels, Vec2(160, 120));
    // The zero is the baseline that gives the later count its meaning: a panel edge already
    // smoothed at full size would pass that check without any scaling.
    EXPECT_EQ(blendedOnMiddleRow(full), 0);

    window->renderer().setRenderScale(0.5f);
    Png half = frame();
    // The screenshot keeps the window's size, so the same pixel positions can be compared in both
    // pictures.
    ASSERT_EQ(half.width, 160);
    ASSERT_EQ(half.height, 120);
    EXPECT_EQ(window->renderer().stats().viewPixels, Vec2(80, 60)) << "the 3-D view at half the window's size";
    EXPECT_GT(blendedOnMiddleRow(half), 0) << "and scaled up to the whole window";
    EXPECT_EQ(half.at(100, 30).g, full.at(100, 30).g) << "the panel's inside keeps its colour";
    // The image spans window pixels 41..60 across and 31..50 up (rows 69..88 from the top):
    // its edges stay on single pixels, which a half-size image could not draw.
    for (const Png* png : {&full, &half}) {
        // Canvas units equal window pixels here, and y counts upwards: the image's bottom at 31 is
        // row 119 - 31 = 88 from the top. The odd start matters, because at half size column 41
        // would fall at 20.5, in the middle of a pixel, and the edge would blur or shift.
        expectNear(png->at(41, 88), {255, 0, 0}, 1, "the image's first column");
        expectNear(png->at(40, 88), {0, 0, 0}, 1, "the column before it");
        expectNear(png->at(60, 69), {255, 0, 0}, 1, "the image's last column and top row");
        expectNear(png->at(61, 69), {0, 0, 0}, 1, "the column after it");
        expectNear(png->at(60, 68), {0, 0, 0}, 1, "the row above it");
    }
}

TEST_F(RenderWindowTest, AScreenshotToAnUnwritablePlaceFailsWithALogLine) {
    load("objects: [{name: Eye, components: [{Camera: {}}]}]\n");
    runtime.step(1.0f / 60);
    // Counted beforehand because the log may already hold this line; the comparison then asks for
    // exactly one more.
    const int before = log::countOf("screenshot: cannot write /no/such/folder/shot.png");
    // The folder must not exist on the machine running the test, otherwise the write could
    // succeed.
    EXPECT_FALSE(window->saveScreenshot("/no/such/folder/shot.png"));
    EXPECT_EQ(log::countOf("screenshot: cannot write /no/such/folder/shot.png"), before + 1);
}

}  // namespace
}  // namespace gloam
