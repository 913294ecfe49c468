// The interface drawn over the 3-D image in a real window and GL context (Xvfb or SDL's
// offscreen driver with Mesa's software renderer). Each test skips when no display can be
// opened. The window is 160x120 pixels and every canvas's reference resolution the same,
// so reference units are pixels.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/UiPass.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace gloam {
namespace {

using test::expectNear;
using test::Png;
using test::Rgb;

// Builds small scenes from text, draws them with the interface on top and compares single pixels
// of the screenshot with colours worked out by hand. Each test passes its canvases to load, which
// puts them beside the same camera, then calls frame to step the runtime once and read the picture
// back; a change made to an object in between shows in the next frame. Probes count y down from
// the top of the picture, while anchors and texture rows count up from the bottom. Draw and layout
// counts are read from the window's interface pass.
constexpr Rgb kRed{255, 0, 0};
// 0.05 and 0.1 times 255 are 12.75 and 25.5, rounded to 13 and 26.
constexpr Rgb kDark{13, 13, 26};  // the camera's clear colour below

// Two levels of slack per channel absorb rounding; a pixel further off in even one channel counts
// as drawn on.
bool isBackground(Rgb c) {
    return std::abs(c.r - kDark.r) <= 2 && std::abs(c.g - kDark.g) <= 2 && std::abs(c.b - kDark.b) <= 2;
}

// A dark 3-D view, asset sections a test declares, and the canvases it adds.
std::string sceneWith(const std::string& canvases, const std::string& assets) {
    // Asset sections are top-level keys and so go before objects. The canvases continue the
    // objects list, so their text must keep its two-space indentation.
    return assets + R"(
objects:
  - name: Eye
    components:
      - Camera: {clearColor: [0.05, 0.05, 0.1]}
)" + canvases;
}

class UiPassTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so control still arrives here
        // without a window, and the pointer must be tested before it is used.
        if (window) {
            ASSERT_NE(window->ui(), nullptr);
        }
    }
    void load(const std::string& canvases, const std::string& assets = "") {
        loadScene(sceneWith(canvases, assets), "UiTest");
    }

    // ASSERT macros work only in functions returning void, so a wrong path throws instead, and
    // googletest reports the exception as a failure of the running test.
    SceneObject& object(const char* path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    template <class T>
    T& component(const char* path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(std::string("no component on ") + path);
        return *c;
    }
};

// The anchors are the parent's opposite corners and sizeDelta adds nothing, so the element fills
// its parent. The scene texts splice this in after a list dash.
constexpr const char* kFullScreen = "UIRect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}";

TEST_F(UiPassTest, ARedFullScreenImageCoversTheDarkSceneWhileItsCanvasIsActive) {
    load(std::string(R"(
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Red
        components:
          - )") + kFullScreen + R"(
          - Image: {color: [1, 0, 0, 1]}
)");
    expectNear(frame().at(80, 60), kRed, 1, "the image covers the scene");

    // Each switch is turned back on before the next is turned off, so each dark pixel has a single
    // cause.
    object("HUD").setActive(false);
    expectNear(frame().at(80, 60), kDark, 1, "an inactive canvas draws nothing");
    object("HUD").setActive(true);
    component<Canvas>("HUD").setEnabled(false);
    expectNear(frame().at(80, 60), kDark, 1, "nor does a disabled one");
    component<Canvas>("HUD").setEnabled(true);
    object("HUD/Red").setActive(false);
    expectNear(frame().at(80, 60), kDark, 1, "nor an inactive element");
}

TEST_F(UiPassTest, AnElementWithAColourThatIsNotFiniteIsLoggedOnceAndLeftOut) {
    load(std::string(R"(
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Red
        components:
          - )") + kFullScreen + R"(
          - Image: {color: [1, 0, 0, 1]}
      - name: Broken
        components:
          - UIRect: {anchorMin: [0.5, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - Image: {color: [0, 1, 0, 1]}
)");
    // Set after loading, over a valid green from the scene text. One bad channel is enough to
    // leave the image out.
    component<Image>("HUD/Broken").color.g = std::nanf("");
    const char* line = "ui: Image on 'HUD/Broken': its colour (or its sprite's) is not finite; it is not drawn";
    // The log may already hold this line from earlier in the process, so the test compares the
    // rise in the count, not its total.
    const int before = log::countOf(line);
    // The first of two frames that both meet the broken colour; the count may still rise by only
    // one. Broken lies over the right half of Red, so red at (120, 60) means it was left out, and
    // red at (40, 60) that the rest of the canvas was still drawn.
    frame();
    const Png png = frame();
    EXPECT_EQ(log::countOf(line), before + 1);
    expectNear(png.at(120, 60), kRed, 1, "the broken image is left out");
    expectNear(png.at(40, 60), kRed, 1, "");
}

TEST_F(UiPassTest, AFilledImageCoversOnlyThePartItsFillAmountGives) {
    load(std::string(R"(
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Stamina
        components:
          - )") + kFullScreen + R"(
          - Image: {color: [1, 0, 0, 1], imageType: Filled, fillMethod: Horizontal, fillAmount: 0.5}
)");
    // Half of 160 pixels puts the bar's end at x 80; the probes at 76 and 84 stand four pixels to
    // either side of it.
    Png png = frame();
    expectNear(png.at(40, 60), kRed, 1, "half a bar from the left covers the left half");
    expectNear(png.at(76, 60), kRed, 1, "up to the middle");
    expectNear(png.at(84, 60), kDark, 1, "and not beyond it");
    expectNear(png.at(120, 60), kDark, 1, "");

    Image& bar = component<Image>("HUD/Stamina");
    bar.fillMethod = FillMethod::Radial360;
    bar.fillOrigin = FillOrigin::Top;
    // A quarter of a full turn about the centre is the quadrant x 80..160, rows 0..60. The dark
    // probes catch the likely mistakes: a turn the other way would fill (40, 30), and a start from
    // the right would fill (120, 90).
    bar.setFillAmount(0.25f);
    png = frame();
    expectNear(png.at(120, 30), kRed, 1, "a quarter turn clockwise from the top covers the top right");
    expectNear(png.at(40, 30), kDark, 1, "not the top left");
    expectNear(png.at(120, 90), kDark, 1, "nor the bottom right");
}

TEST_F(UiPassTest, CanvasesStackBySortOrderAndElementsByHierarchyWithAlphaBlendingInOneDrawCall) {
    // Veil is listed first but has the higher sortOrder, so drawing in listed order would hide it
    // under Menu.
    load(std::string(R"(
  - name: Veil
    components:
      - Canvas: {referenceResolution: [160, 120], sortOrder: 1}
    children:
      - name: Blue
        components:
          - )") + kFullScreen + R"(
          - Image: {color: [0, 0, 1, 0.5]}
  - name: Menu
    components:
      - Canvas: {referenceResolution: [160, 120], sortOrder: 0}
    children:
      - name: Red
        components:
          - )" + kFullScreen + R"(
          - Image: {color: [1, 0, 0, 1]}
        children:
          - name: Green
            components:
              - UIRect: {anchorMin: [0, 0], anchorMax: [0.5, 1], sizeDelta: [0, 0]}
              - Image: {color: [0, 1, 0, 1]}
              - Button: {}
)");
    // Half blue over opaque red gives (127.5, 0, 127.5), and over opaque green (0, 127.5, 127.5).
    Png png = frame();
    expectNear(png.at(120, 60), {128, 0, 128}, 2, "the veil of the higher canvas is blended over the red");
    expectNear(png.at(40, 60), {0, 128, 128}, 2, "and over the child, which covers its parent");
    EXPECT_EQ(window->ui()->stats().drawCalls, 1) << "plain images share one draw call";

    component<Button>("Menu/Red/Green").setInteractable(false);
    png = frame();
    // Green dimmed to (0, 0.78, 0) at half its alpha over red, then the veil over that.
    expectNear(png.at(40, 60), {64, 50, 128}, 3, "a button that is not interactable is drawn dimmed");
    expectNear(png.at(120, 60), {128, 0, 128}, 2, "its parent is not");
}

// Four quadrants: red bottom left, green bottom right, blue top left, white top right.
Texture& quadrantTexture(AssetStore& assets, const std::string& name, int side) {
    // A name already in the store is reused, whatever side is asked for. Otherwise the store takes
    // ownership and the caller gets a reference to its texture.
    if (Texture* t = assets.find<Texture>(name)) return *t;
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Row 0 is the bottom row, so the upper half of the rows is the top of the picture.
            const bool right = x >= side / 2, top = y >= side / 2;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            // Red is set bottom left and top right, green on the right and blue at the top. Top
            // right therefore has all three and is white, while the other quadrants keep one each.
            p[0] = (!right && !top) || (right && top) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = top ? 255 : 0;
            p[3] = 255;
        }
    return *assets.add(std::make_unique<Texture>(name, side, side, std::move(rgba)));
}

TEST_F(UiPassTest, SpritesDrawTheirShapeOrTheirTextureTheRightWayUp) {
    // Added before the scene loads, because its sprites section refers to both textures by name.
    quadrantTexture(runtime.assets(), "UiTestSmallQuadrants", 16);
    quadrantTexture(runtime.assets(), "UiTestLargeQuadrants", 512);
    const char* sprites = R"(
sprites:
  - {name: UiTestRing, shape: Ring, size: [64, 64], thickness: 8}
  - {name: UiTestPanel, shape: RoundedRect, cornerRadius: 30}
  - {name: UiTestSmallPicture, texture: UiTestSmallQuadrants}
  - {name: UiTestLargePicture, texture: UiTestLargeQuadrants}
)";
    load(std::string(R"(
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Shape
        components:
          - )") + kFullScreen + R"(
          - Image: {color: [1, 0, 0, 1]}
)",
         sprites);
    struct Probe {
        int x, y;
        Rgb want;
    };
    // The middle of each quadrant on screen. Red, at the bottom of the texture, is expected at y
    // 90; a picture drawn upside down would swap it with blue.
    const std::vector<Probe> kQuadrants = {
        {40, 90, {255, 0, 0}}, {120, 90, {0, 255, 0}}, {40, 30, {0, 0, 255}}, {120, 30, {255, 255, 255}}};
    const struct {
        const char* sprite;
        std::vector<Probe> probes;
    } cases[] = {
        {"Circle", {{80, 60, kRed}, {80, 2, kRed}, {3, 3, kDark}, {156, 116, kDark}}},
        // The 64-pixel ring stretched to 120 pixels high: 15 pixels thick.
        {"UiTestRing", {{80, 60, kDark}, {80, 6, kRed}, {80, 113, kRed}, {80, 25, kDark}, {3, 3, kDark}}},
        // Corners of 30 pixels: the very corner is cut away, the edges' middles are not.
        {"UiTestPanel", {{1, 1, kDark}, {158, 118, kDark}, {80, 1, kRed}, {1, 60, kRed}, {80, 60, kRed}}},
        // Packed into the atlas, and too large for it.
        {"UiTestSmallPicture", kQuadrants},
        {"UiTestLargePicture", kQuadrants},
    };
    Image& image = component<Image>("HUD/Shape");
    for (const auto& c : cases) {
        // The same Image is given each sprite in turn, without reloading the scene. Circle is not
        // among the sprites declared above, so the asset store has to supply it.
        image.sprite = runtime.assets().find<Sprite>(c.sprite);
        ASSERT_NE(image.sprite, nullptr) << c.sprite;
        // Pictures show in their own colours: white tint.
        image.color = image.sprite->texture ? Color{} : Color{1, 0, 0, 1};
        const Png png = frame();
        for (const Probe& p : c.probes)
            expectNear(png.at(p.x, p.y), p.want, 2,
                       std::string(c.sprite) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
}

TEST_F(UiPassTest, ALabelDrawsInsideItsRectangleWrappingAtItsWidthAndIsLaidOutOnlyWhenItChanges) {
    load(std::string(R"(
  - name: HUD
    components:
      - Canvas: {referenceResolution: [160, 120]}
    children:
      - name: Tip
        components:
          - UIRect: {sizeDelta: [56, 90]}
          - TextLabel: {text: HIH HIH HIH, fontSize: 16, alignment: Center, color: [1, 1, 1, 1]}
)"));
    const Png png = frame();
    // The rectangle spans x 52..108 and y 15..105; three lines of 16 pixels stand in its middle.
    int inkTop = 0, inkMiddle = 0, inkBottom = 0, inkOutside = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            // Three lines of 16 pixels centred on y 60 span 36..84, so the cuts at 52 and 68 fall
            // between lines. The outside test comes first, so stray ink is never counted towards a
            // line.
            if (isBackground(png.at(x, y))) continue;
            if (x < 52 || x >= 108 || y < 15 || y >= 105) ++inkOutside;
            else if (y < 52) ++inkTop;
            else if (y < 68) ++inkMiddle;
            else ++inkBottom;
        }
    EXPECT_GT(inkTop, 30) << "the first line";
    EXPECT_GT(inkMiddle, 30) << "the second";
    EXPECT_GT(inkBottom, 30) << "the third";
    EXPECT_EQ(inkOutside, 0) << "no text outside the rectangle";
    EXPECT_EQ(window->ui()->stats().textLayouts, 0) << "drawing the same text again reuses its layout";

    TextLabel& tip = component<TextLabel>("HUD/Tip");
    tip.setText("HIH");
    // Stepped directly, not through frame(), whose screenshot comes between the step and the
    // reading of the stats. The single layout must still show in the count here.
    runtime.step(1.0f / 60);
    EXPECT_EQ(window->ui()->stats().textLayouts, 1) << "new text is laid out once";
    // The setter is called again with equal text, so this shows that a layout depends on the text
    // changing, not on the call.
    tip.setText("HIH");
    runtime.step(1.0f / 60);
    EXPECT_EQ(window->ui()->stats().textLayouts, 0);
}

}  // namespace
}  // namespace gloam
