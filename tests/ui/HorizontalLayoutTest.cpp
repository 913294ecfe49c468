// A row of interface elements: spacing, padding and the nine alignments, the children that
// take no place, and the row following its children as they come, go, move and change size.

#include "UITestSupport.h"

#include "platform/core/Log.h"
#include "platform/ui/HorizontalLayout.h"

#include <functional>
#include <string>
#include <vector>

namespace gloam::test {
namespace {

// Fixture with one bar and its row. The 1280 x 720 screen matches the canvas reference size, so
// the scale is 1 and the expected numbers can be read as units or as pixels.
class HorizontalLayoutTest : public UITest {
protected:
    // A 400 x 100 bar at the centre of a 1280 x 720 screen: (440, 310) to (840, 410).
    void SetUp() override {
        setScreen(1280, 720);
        // The size of 0 given here is only a start: the next line sets the real one.
        bar = &box("Bar", canvas("Canvas").sceneObject(), Vec2(0), 0, false);
        bar->setSizeDelta(Vec2(400, 100));
        row = bar->sceneObject().addComponent<HorizontalLayout>();
    }
    // A child of the bar of this size, put anywhere: the row decides.
    UIRect& child(const char* name, Vec2 size, Vec2 pivot = Vec2(0.5f)) {
        // The anchors span the whole bar, so the size delta is the wanted size minus the bar's 400
        // x 100. A 60 x 40 child gets (-340, -60). The sum holds only while the bar has that size;
        // it is the row that later gives the child fixed anchors.
        return element(name, bar->sceneObject(), Vec2(0), Vec2(1), pivot, Vec2(123, -45), size - Vec2(400, 100));
    }
    // The lower left corner in screen pixels. It does not depend on the child's pivot, so children
    // with different pivots can be compared.
    static Vec2 at(UIRect& r) { return r.screenRect().min; }

    UIRect* bar = nullptr;
    HorizontalLayout* row = nullptr;
};

// Checks place and size together, since a row that moves the anchors of a stretched child without
// correcting its size delta would change its size. The object's name in the message tells which
// child is off.
void expectAt(UIRect& r, Vec2 expected, Vec2 size) {
    const ScreenRect got = r.screenRect();
    EXPECT_NEAR(got.min.x, expected.x, 0.01f) << r.sceneObject().name();
    EXPECT_NEAR(got.min.y, expected.y, 0.01f) << r.sceneObject().name();
    EXPECT_NEAR(got.size.x, size.x, 0.01f) << r.sceneObject().name() << " keeps its size";
    EXPECT_NEAR(got.size.y, size.y, 0.01f) << r.sceneObject().name() << " keeps its size";
}

TEST_F(HorizontalLayoutTest, SpacingPaddingAndAlignmentPlaceTheRow) {
    // Stretched children with odd positions and pivots: the row sets anchors and positions.
    UIRect& a = child("A", Vec2(60, 40));
    // The pivot is the top left corner here. A row that put pivots where it should put edges would
    // place A correctly and B wrongly.
    UIRect& b = child("B", Vec2(80, 80), Vec2(0, 1));
    UIRect& hidden = child("Hidden", Vec2(50, 50));
    // An inactive child takes neither width nor a gap. Counted in, it would make the row 260 wide
    // instead of 200.
    hidden.sceneObject().setActive(false);
    scene.createObject("Plain", &bar->transform());  // no UIRect
    UIRect& e = child("E", Vec2(40, 20));
    row->setSpacing(10);
    row->setPadding({5, 15, 8, 4});  // left, right, top, bottom

    // The row is 60 + 80 + 40 + 2 x 10 = 200 wide; inside the padding the bar spans x 445 to
    // 825 and y 314 to 402.
    const struct {
        // Worked from the inner area of 380 x 88. Left edges step by width plus gap: 445, 445 + 60
        // + 10 = 515, 515 + 80 + 10 = 605. Centring shifts them by (380 - 200) / 2 = 90, and right
        // alignment by 180. Each child is aligned by its own height: at the top A starts at 402 -
        // 40 = 362, and in the middle, around y 358, at 338.
        ChildAlignment alignment;
        Vec2 a, b, e;
    } cases[] = {
        {ChildAlignment::TopLeft, {445, 362}, {515, 322}, {605, 382}},
        {ChildAlignment::Top, {535, 362}, {605, 322}, {695, 382}},
        {ChildAlignment::Left, {445, 338}, {515, 318}, {605, 348}},
        {ChildAlignment::Center, {535, 338}, {605, 318}, {695, 348}},
        {ChildAlignment::Right, {625, 338}, {695, 318}, {785, 348}},
        {ChildAlignment::BottomLeft, {445, 314}, {515, 314}, {605, 314}},
        {ChildAlignment::BottomRight, {625, 314}, {695, 314}, {785, 314}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.alignment));
        row->setChildAlignment(c.alignment);
        // The new alignment reaches the children in the frame's layout, so the rectangles are read
        // only after it.
        frame();
        expectAt(a, c.a, {60, 40});
        expectAt(b, c.b, {80, 80});
        expectAt(e, c.e, {40, 20});
        EXPECT_EQ(b.pivot(), Vec2(0, 1)) << "a child keeps its pivot";
    }
}

TEST_F(HorizontalLayoutTest, TheRowFollowsItsChildrenAndKeepsItsPlaceOnAnyScreen) {
    row->setSpacing(10);
    row->setChildAlignment(ChildAlignment::Center);
    UIRect& a = child("A", Vec2(40, 40));
    UIRect& b = child("B", Vec2(40, 40));
    UIRect& c = child("C", Vec2(40, 40));
    c.sceneObject().setActive(false);
    // The table below stores the addresses of these pointers, not the pointers themselves, because
    // D does not exist yet when the table is built.
    UIRect *pa = &a, *pb = &b, *pc = &c;
    frame();
    // Two children and one gap are 40 + 10 + 40 = 90 wide. Centred on x 640, the row starts at
    // 595. The inactive C adds nothing.
    EXPECT_EQ(at(a), Vec2(595, 340));
    EXPECT_EQ(at(b), Vec2(645, 340));

    // Stays null until the "added" step runs. The table holds &d, which is followed only after
    // that step.
    UIRect* d = nullptr;
    const struct {
        const char* change;
        std::function<void()> make;
        // Left edges in row order after the change. The steps build on each other, so their order
        // matters. With D the row is 3 x 40 + 90 + 3 x 10 = 240 wide and starts at 640 - 120 =
        // 520. Widening C by 100 moves the start left by 50, to 470. Without A, 50 narrower, it
        // starts at 495.
        std::vector<std::pair<UIRect**, float>> lefts;
    } steps[] = {
        {"activated", [&] { c.sceneObject().setActive(true); }, {{&pa, 570}, {&pb, 620}, {&pc, 670}}},
        {"added", [&] { d = &child("D", Vec2(90, 40)); }, {{&pa, 520}, {&pb, 570}, {&pc, 620}, {&d, 670}}},
        {"moved to the front", [&] { c.transform().setSiblingIndex(0); }, {{&pc, 520}, {&pa, 570}, {&pb, 620}, {&d, 670}}},
        {"resized", [&] { c.setSizeDelta(Vec2(140, 40)); }, {{&pc, 470}, {&pa, 620}, {&pb, 670}, {&d, 720}}},
        {"deactivated", [&] { a.sceneObject().setActive(false); }, {{&pc, 495}, {&pb, 645}, {&d, 695}}},
        {"destroyed", [&] { scene.destroy(c.sceneObject()); }, {{&pb, 570}, {&d, 620}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.change);
        s.make();
        frame();
        // Follows the table's pointer to the element as it is now. The "destroyed" step lists no
        // C, because its pointer must not be followed after that.
        for (const auto& [rect, left] : s.lefts) EXPECT_NEAR(at(**rect).x, left, 0.01f) << (*rect)->sceneObject().name();
    }

    // Anchored to the bar's centre, the row stays centred on a wider screen and on a bar
    // that grows.
    bar->setSizeDelta(Vec2(600, 100));
    setScreen(2340, 1080);
    frame();
    const ScreenRect barRect = bar->screenRect();
    // B is now first and D last, so the midpoint between B's left edge and D's right edge is the
    // middle of the whole row.
    EXPECT_NEAR((b.screenRect().min.x + d->screenRect().max().x) / 2, barRect.center().x, 0.01f);
    EXPECT_NEAR(b.screenRect().center().y, barRect.center().y, 0.01f);
}

TEST_F(HorizontalLayoutTest, AScenesRowIsReadFromItsFileAndBadValuesAreRefusedWithTheirPlace) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(objects:
  - name: HUD
    components:
      - Canvas: {referenceResolution: [1280, 720]}
    children:
      - name: Row
        components:
          - UIRect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - HorizontalLayout: {spacing: 8, padding: {right: 20, bottom: 30}, childAlignment: BottomRight}
        children:
          - {name: A, components: [{UIRect: {sizeDelta: [50, 50]}}]}
          - {name: B, components: [{UIRect: {sizeDelta: [70, 30]}}]}
)",
                                              "row", &errors))
        << (errors.empty() ? "" : errors.front().text());
    // The loaded row places its children during a step, so one has to run before the rectangles
    // are read.
    runtime.step(1.0f / 60);
    Scene& s = *runtime.scene();
    // The right padding leaves the edge at 1280 - 20 = 1260. B starts at 1260 - 70 = 1190 and A at
    // 1190 - 8 - 50 = 1132. Both stand on the bottom padding of 30.
    EXPECT_EQ(s.findByPath("HUD/Row/A")->getComponent<UIRect>()->screenRect().min, Vec2(1132, 30));
    EXPECT_EQ(s.findByPath("HUD/Row/B")->getComponent<UIRect>()->screenRect().min, Vec2(1190, 30));

    const struct {
        const char* fields;
        const char* message;
    } cases[] = {
        {"{childAlignment: Middle}", "bad.yaml:5:44: expected a ChildAlignment"},
        {"{padding: {lft: 3}}", "bad.yaml:5:38: UIPadding has no field 'lft'"},
        {"{spacing: wide}", "bad.yaml:5:37: expected a number, found 'wide'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Emptied for each case, so that front() is an error of this load and not of an earlier
        // one.
        errors.clear();
        const std::string text = std::string("objects:\n  - name: Row\n    components:\n      - UIRect\n      - HorizontalLayout: ") +
                                 c.fields + "\n";
        EXPECT_FALSE(runtime.scenes().loadFromText(text, "bad", &errors));
        ASSERT_FALSE(errors.empty());
        // A search that may only match at position 0 is a "starts with" test, so the message may
        // go on after the expected part.
        EXPECT_EQ(errors.front().text().rfind(c.message, 0), 0u) << errors.front().text();
    }
}

}  // namespace
}  // namespace gloam::test
