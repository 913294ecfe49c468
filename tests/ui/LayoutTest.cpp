/*
 * Checks how a canvas turns the screen size into a scale factor and how elements get their screen
 * rectangles from anchors, pivot, position and size. The tests build a canvas with a few elements,
 * set a screen size and compare rectangles in pixels, with y growing upwards. Scale and rectangles
 * follow a change as soon as they are asked for, while Transforms are written by the layout pass
 * of a frame. Later tests convert pixels back to units, move Transforms directly and feed in zero,
 * negative and not-a-number values.
 */
#include "UITestSupport.h"

#include "platform/core/Log.h"

#include <cmath>

namespace gloam::test {
namespace {

// Takes the lower left corner and the size in pixels. The tolerance of 0.01 leaves room for float
// rounding at scales such as 1.655955.
void expectRect(const ScreenRect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.min.x, x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, y, 0.01f) << what;
    EXPECT_NEAR(r.size.x, w, 0.01f) << what;
    EXPECT_NEAR(r.size.y, h, 0.01f) << what;
}

using LayoutTest = UITest;

// One layout of the kind a level uses (stick bottom-left with its knob, pause button
// top-right, a bar stretched along the top), on a 16:9 and a 19.5:9 phone.
TEST_F(LayoutTest, AnchorsAndPivotsPlaceTheSameLayoutOnTwoScreens) {
    Canvas& c = canvas("Canvas");  // 1280x720 reference, blend 0.5
    SceneObject& root = c.sceneObject();
    // Centre at (200, 200) units with a size of 300, so the corner is at (50, 50). At scale 1.5
    // that gives 75 and a size of 450 pixels.
    UIRect& stick = element("Stick", root, Vec2(0), Vec2(0), Vec2(0.5f), Vec2(200, 200), Vec2(300, 300));
    UIRect& knob = box("Knob", stick.sceneObject(), Vec2(50, 0), 100);
    // Anchor and pivot are both the top right corner, so the position is the margin itself. On the
    // first screen the left edge is (1280 - 20 - 80) x 1.5 = 1770.
    UIRect& pause = element("Pause", root, Vec2(1), Vec2(1), Vec2(1), Vec2(-20, -20), Vec2(80, 80));
    // Anchored across the full width, so the size delta of -40 takes 20 units off each side: (1280
    // - 40) x 1.5 = 1860 pixels. The height is not stretched, and 50 is the height itself.
    UIRect& bar = element("Bar", root, Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0, -10), Vec2(-40, 50));

    struct Expected {
        Vec2 screen;
        float scale;
        // Each holds x, y, width and height in pixels, in the order expectRect takes them.
        float stick[4], knob[4], pause[4], bar[4];
    };
    const Expected cases[] = {
        {{1920, 1080}, 1.5f, {75, 75, 450, 450}, {300, 225, 150, 150}, {1770, 930, 120, 120}, {30, 990, 1860, 75}},
        {{2340, 1080},
         1.655955f,
         {82.798f, 82.798f, 496.787f, 496.787f},
         {331.191f, 248.393f, 165.596f, 165.596f},
         {2174.404f, 914.404f, 132.476f, 132.476f},
         {33.119f, 980.643f, 2273.762f, 82.798f}},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(testing::Message() << e.screen.x << "x" << e.screen.y);
        setScreen(e.screen.x, e.screen.y);
        EXPECT_NEAR(c.scaleFactor(), e.scale, 1e-4f);
        expectRect(stick.screenRect(), e.stick[0], e.stick[1], e.stick[2], e.stick[3], "stick");
        expectRect(knob.screenRect(), e.knob[0], e.knob[1], e.knob[2], e.knob[3], "knob");
        expectRect(pause.screenRect(), e.pause[0], e.pause[1], e.pause[2], e.pause[3], "pause");
        expectRect(bar.screenRect(), e.bar[0], e.bar[1], e.bar[2], e.bar[3], "bar");
        EXPECT_NEAR(pause.screenRect().max().x, e.screen.x - 20 * e.scale, 0.01f) << "the margin scales with the canvas";

        // The frame's layout pass puts every Transform at its pivot, in screen pixels.
        frame();
        // The knob's pivot is its centre, so its Transform must stand at the centre of its
        // rectangle.
        const ScreenRect k = knob.screenRect();
        EXPECT_NEAR(knob.transform().position().x, k.center().x, 0.01f);
        EXPECT_NEAR(knob.transform().position().y, k.center().y, 0.01f);
    }
}

TEST_F(LayoutTest, MatchBlendsBetweenWidthAndHeight) {
    Canvas& c = canvas("Canvas");
    setScreen(2560, 1080);  // width ratio 2, height ratio 1.5
    const struct {
        float match, scale;
    } cases[] = {{0.0f, 2.0f}, {1.0f, 1.5f}, {0.5f, std::sqrt(3.0f)}};
    for (const auto& m : cases) {
        c.matchWidthOrHeight = m.match;
        EXPECT_NEAR(c.scaleFactor(), m.scale, 1e-5f) << "match " << m.match;
        // The canvas size is in units, so multiplied by the scale it must give the screen width
        // again, whatever the blend.
        EXPECT_NEAR(c.size().x * m.scale, 2560, 0.01f);
    }
}

TEST_F(LayoutTest, ScreenToLocalIsInReferenceUnitsFromThePivot) {
    setScreen(2560, 1440);  // scale 2
    Canvas& c = canvas("Canvas");
    // Centred pivot: the stick base, 200 units square, centred at (300, 300) units.
    UIRect& base = element("Base", c.sceneObject(), Vec2(0), Vec2(0), Vec2(0.5f), Vec2(300, 300), Vec2(200, 200));
    // Pivot at the bottom-left corner.
    UIRect& corner = element("Corner", c.sceneObject(), Vec2(0), Vec2(0), Vec2(0), Vec2(100, 100), Vec2(50, 50));

    // The result is the distance from the pivot in pixels divided by the scale. For (2000, 100)
    // and a pivot at (600, 600) that is 1400 / 2 = 700 and -500 / 2 = -250.
    const struct {
        UIRect* rect;
        Vec2 screen, local;
    } cases[] = {
        {&base, {600, 600}, {0, 0}},         // the pivot itself
        {&base, {800, 600}, {100, 0}},       // the right edge: half the width
        {&base, {2000, 100}, {700, -250}},   // far outside still converts
        {&corner, {200, 200}, {0, 0}},
        {&corner, {300, 250}, {50, 25}},
    };
    for (const auto& k : cases) {
        // Starts at a value no case expects, so a conversion that writes nothing is noticed.
        Vec2 local(-1);
        ASSERT_TRUE(k.rect->screenToLocal(k.screen, local));
        EXPECT_NEAR(local.x, k.local.x, 1e-3f) << k.rect->sceneObject().name();
        EXPECT_NEAR(local.y, k.local.y, 1e-3f) << k.rect->sceneObject().name();
    }
    EXPECT_EQ(base.size(), Vec2(200, 200));
    // The base covers 400 to 800 pixels on both axes. Its upper edge still counts as inside, and
    // one pixel further does not.
    EXPECT_TRUE(base.contains(Vec2(401, 401)));
    EXPECT_TRUE(base.contains(Vec2(800, 800)));
    EXPECT_FALSE(base.contains(Vec2(801, 600)));

    Vec2 untouched(7, 7);
    // A position that is not finite makes the call return false and leaves the output as it was.
    EXPECT_FALSE(base.screenToLocal(Vec2(NAN, 10), untouched));
    EXPECT_FALSE(base.contains(Vec2(INFINITY, 600)));
    EXPECT_EQ(untouched, Vec2(7, 7));
}

// What the inventory's drag does: the icon leaves its slot for another parent keeping its
// place, follows the finger by world position, then returns to local (0, 0, 0).
TEST_F(LayoutTest, MovingTheTransformDirectlyIsTakenOver) {
    setScreen(2560, 1440);
    Canvas& c = canvas("Canvas");
    UIRect& slot = element("Slot", c.sceneObject(), Vec2(0), Vec2(0), Vec2(0.5f), Vec2(400, 100), Vec2(80, 80));
    UIRect& icon = box("Icon", slot.sceneObject(), Vec2(0), 60);
    SceneObject& panel = c.sceneObject();
    // The Transforms have to be at their laid-out places before the icon changes parent, since it
    // is the world position that is kept.
    frame();
    const ScreenRect before = icon.screenRect();

    icon.transform().setParent(&panel.transform());
    frame();
    expectRect(icon.screenRect(), before.min.x, before.min.y, before.size.x, before.size.y, "re-parented in place");

    icon.transform().setPosition(Vec3(1000, 700, 0));
    EXPECT_NEAR(icon.screenRect().center().x, 1000, 0.01f);
    EXPECT_NEAR(icon.screenRect().center().y, 700, 0.01f);
    // The icon is anchored to the canvas centre, 640 units from the left, so 1000 pixels at scale
    // 2 become 500 - 640 = -140.
    EXPECT_NEAR(icon.anchoredPosition().x, 1000 / 2.0f - 640, 0.01f) << "taken over in reference units";

    icon.transform().setParent(&slot.transform());
    // Set after the parent, because a local position counts from the current parent. Zero puts the
    // icon on the slot's pivot, which is its centre.
    icon.transform().setLocalPosition(Vec3(0));
    frame();
    expectRect(icon.screenRect(), before.min.x, before.min.y, before.size.x, before.size.y, "back in its slot");

    // Code setting the anchored position wins over the Transform.
    icon.setAnchoredPosition(Vec2(10, 0));
    // 10 units at scale 2 are 20 pixels. The rectangle shows them without a frame in between.
    EXPECT_NEAR(icon.screenRect().center().x, before.center().x + 20, 0.01f);
}

TEST_F(LayoutTest, UnusableValuesAreLoggedOnceAndLaidOutWithDefaults) {
    Canvas& c = canvas("Canvas");
    UIRect& r = box("Box", c.sceneObject(), Vec2(0), 100);
    // countOf below must see only the lines logged from here on.
    log::clearRecent();
    const char* line = "ui: canvas 'Canvas': screen size 0x0 is unusable; laid out at the reference resolution";
    setScreen(0, 0);
    EXPECT_EQ(c.scaleFactor(), 1.0f);
    frame();
    frame();
    EXPECT_EQ(log::countOf(line), 1) << "reported once while it lasts";
    // At scale 1 on the 1280 x 720 reference, a 100 unit box in the centre starts at 640 - 50 and
    // 360 - 50.
    expectRect(r.screenRect(), 590, 310, 100, 100, "reference resolution");

    setScreen(NAN, 720);
    EXPECT_EQ(c.scaleFactor(), 1.0f);
    c.referenceResolution = Vec2(-5, 720);
    c.matchWidthOrHeight = NAN;
    // Both ratios to 1280 x 720 are 2 on this screen, so the scale is 2 for any usable blend that
    // replaces the NAN.
    setScreen(2560, 1440);
    EXPECT_NEAR(c.scaleFactor(), 2.0f, 1e-5f) << "a broken reference falls back to 1280x720";

    r.setAnchoredPosition(Vec2(NAN, 0));
    r.setSizeDelta(Vec2(INFINITY));
    // The bad values do not get in: the getters still give the position and size the box was made
    // with.
    EXPECT_EQ(r.anchoredPosition(), Vec2(0));
    EXPECT_EQ(r.sizeDelta(), Vec2(100));
}

}  // namespace
}  // namespace gloam::test
