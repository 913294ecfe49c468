/*
 * Checks which interface element receives the events of a finger or the mouse. Each test lays out
 * boxes with probes that record the calls they get, feeds touches or mouse input to the runtime
 * and runs frames, since events are sent while a frame runs. The press picks the topmost element
 * that catches pointers, the event goes to the nearest handler at or above it, and that handler
 * keeps the pointer until release. The last test asks instead what lies under a pointer, which is
 * answered without waiting for a frame.
 */
#include "UITestSupport.h"

#include "platform/core/Log.h"

namespace gloam::test {
namespace {

class PointerRoutingTest : public UITest {
protected:
    void SetUp() override { setScreen(1280, 720); }  // scale 1: units are pixels
    // A finger that goes down, and comes up, in a frame of its own.
    void tap(int finger, Vec2 p) {
        // The position is the same for down and up, so a tap never turns into a drag, and a probe
        // that is hit records just "down" and "up".
        runtime.input().touchDown(finger, p);
        frame();
        runtime.input().touchUp(finger, p);
        frame();
    }
};

TEST_F(PointerRoutingTest, TheTopmostElementGetsTheDown) {
    Canvas& low = canvas("Low", 5);
    Canvas& high = canvas("High", 7);
    // Made after Low with the same sort order, to show that hierarchy order decides between
    // equals.
    Canvas& late = canvas("Late", 5);  // after Low in hierarchy order, same sort order
    auto* back = box("Back", low.sceneObject(), Vec2(0), 400).sceneObject().addComponent<PointerProbe>();
    auto* front = box("Front", low.sceneObject(), Vec2(100, 0), 200).sceneObject().addComponent<PointerProbe>();
    // Reaches from -175 to -125 in x, inside Back and clear of Front, so the case for it compares
    // child and parent only.
    auto* child = box("Child", back->sceneObject(), Vec2(-150, 0), 50).sceneObject().addComponent<PointerProbe>();
    auto* overlay = box("Overlay", high.sceneObject(), Vec2(0, 150), 100).sceneObject().addComponent<PointerProbe>();
    auto* later = box("Later", late.sceneObject(), Vec2(0, -150), 100).sceneObject().addComponent<PointerProbe>();
    auto* hidden = box("Hidden", low.sceneObject(), Vec2(-100, 100), 100).sceneObject().addComponent<PointerProbe>();
    hidden->sceneObject().setActive(false);
    // Places the boxes before the first tap, as a hit is looked for in laid-out rectangles.
    frame();

    const struct {
        Vec2 at;  // pixels from the screen centre
        const char* expected;
    } cases[] = {
        {{100, 0}, "Front"},      // a later sibling is above an earlier one
        {{-150, 0}, "Child"},     // a child is above its parent
        {{-120, -100}, "Back"},   // only the back element there
        {{0, 150}, "Overlay"},    // a higher sort order is above everything
        {{0, -150}, "Later"},     // equal sort order: the later canvas
        {{-100, 100}, "Back"},    // an inactive element is not hit
        {{500, 300}, ""},         // nothing there
    };
    int finger = 0;
    for (const auto& k : cases) {
        for (auto* p : {back, front, child, overlay, later, hidden}) p->events.clear();
        // Each tap uses a new finger number, so no case can be affected by what an earlier finger
        // pressed.
        tap(finger++, Vec2(640, 360) + k.at);
        // Stays empty if no probe was reached, which is what the last case expects.
        std::string got;
        for (auto* p : {back, front, child, overlay, later, hidden})
            if (!p->events.empty()) {
                // Looks at each probe that got something, not only the expected one.
                EXPECT_EQ(p->hooks(), (std::vector<std::string>{"down", "up"})) << p->sceneObject().name();
                got = p->sceneObject().name();
            }
        EXPECT_EQ(got, k.expected) << "at " << k.at.x << "," << k.at.y;
    }
}

TEST_F(PointerRoutingTest, ElementsThatDoNotCatchPointersAreSeenThrough) {
    Canvas& c = canvas("Canvas");
    auto* under = box("Under", c.sceneObject(), Vec2(0), 300).sceneObject().addComponent<PointerProbe>();
    UIRect& glass = box("Glass", c.sceneObject(), Vec2(0), 300);
    glass.sceneObject().addComponent<PointerProbe>();
    UIRect& off = box("Off", c.sceneObject(), Vec2(0), 300);
    off.sceneObject().addComponent<PointerProbe>();
    // Glass and Off lie over Under as later siblings and both have a handler. What makes them
    // transparent to pointers is the image: one is not a raycast target, the other is disabled.
    glass.getComponent<Image>()->raycastTarget = false;
    off.getComponent<Image>()->setEnabled(false);
    frame();
    tap(1, Vec2(640, 360));
    EXPECT_EQ(under->hooks(), (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(glass.getComponent<PointerProbe>()->events.empty());
    EXPECT_TRUE(off.getComponent<PointerProbe>()->events.empty());
}

// A press on an element without handlers goes up to the nearest ancestor that handles it,
// and each kind of event finds its own nearest handler.
TEST_F(PointerRoutingTest, EventsBubbleToTheNearestHandler) {
    Canvas& c = canvas("Canvas");
    UIRect& slot = box("Slot", c.sceneObject(), Vec2(0), 200);
    auto* slotProbe = slot.sceneObject().addComponent<PointerProbe>();
    UIRect& icon = box("Icon", slot.sceneObject(), Vec2(0), 100);
    auto* drag = icon.sceneObject().addComponent<DragProbe>();
    box("Glyph", icon.sceneObject(), Vec2(0), 50);  // an image with no handler at all
    frame();

    Input& in = runtime.input();
    in.touchDown(3, Vec2(640, 360));
    frame();
    // 60 pixels, well past the distance at which a press becomes a drag. The 4 pixels used in the
    // next test stay below it.
    in.touchMove(3, Vec2(700, 360));
    frame();
    in.touchUp(3, Vec2(700, 360));
    frame();
    // Down and up pass the icon, whose probe does not take them, and reach the slot. The drag
    // stops at the icon, so the slot records none even though its kind of probe takes drags too.
    EXPECT_EQ(slotProbe->hooks(), (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(drag->hooks, (std::vector<std::string>{"drag", "endDrag"}));
    EXPECT_EQ(slotProbe->events.front().hovered, "Glyph") << "the event names the element hit";
}

TEST_F(PointerRoutingTest, ADragStaysWithThePressedElementUntilUp) {
    Canvas& c = canvas("Canvas");
    auto* stick = box("Stick", c.sceneObject(), Vec2(0), 100).sceneObject().addComponent<PointerProbe>();
    auto* other = box("Other", c.sceneObject(), Vec2(300, 0), 100).sceneObject().addComponent<PointerProbe>();
    frame();

    Input& in = runtime.input();
    const Vec2 press(640, 360);
    in.touchDown(2, press);
    frame();
    in.touchMove(2, press + Vec2(4, 0));  // under the drag threshold: no drag yet
    frame();
    // Counted from the press, not from the last move, the finger has now gone far enough for a
    // drag to start.
    in.touchMove(2, press + Vec2(40, 10));
    frame();
    in.touchMove(2, press + Vec2(300, 0));  // now over the other element
    frame();
    frame();  // a still finger sends nothing
    // The release is at 310, 10 pixels past the last move, so this frame has to deliver a drag as
    // well before it ends the press.
    in.touchUp(2, press + Vec2(310, 0));
    frame();

    EXPECT_TRUE(other->events.empty());
    // The end of the drag comes before the up. Other records nothing, although the finger was over
    // it for several frames.
    ASSERT_EQ(stick->hooks(), (std::vector<std::string>{"down", "drag", "drag", "drag", "endDrag", "up"}));
    const auto& ev = stick->events;
    // The 4 pixels held back under the threshold are included, so the deltas add up to the whole
    // way: 40 + 260 + 10 = 310.
    EXPECT_EQ(ev[1].delta, Vec2(40, 10)) << "the first drag carries the movement since the press";
    EXPECT_EQ(ev[2].delta, Vec2(260, -10));
    EXPECT_EQ(ev[3].delta, Vec2(10, 0)) << "the move of the release frame";
    EXPECT_EQ(ev[3].position, press + Vec2(310, 0));
    // The handler stays the pressed one, but the event still names what lies under the pointer. A
    // drop can find its target this way.
    EXPECT_EQ(ev[5].hovered, "Other") << "released over the other element";
    for (const auto& e : ev) EXPECT_EQ(e.pointerId, 2);
}

TEST_F(PointerRoutingTest, TheMouseIsPointerMinusOneOrFingerZero) {
    Canvas& c = canvas("Canvas");
    auto* probe = box("Box", c.sceneObject(), Vec2(0), 100).sceneObject().addComponent<PointerProbe>();
    frame();
    Input& in = runtime.input();
    for (bool finger : {false, true}) {
        // The switch is static and belongs to no single event system, so it also applies to the
        // one already running here.
        UIEventSystem::setMouseIsFinger(finger);
        // The probe serves both rounds, so the first round's events must go before the second is
        // checked.
        probe->events.clear();
        in.setMousePosition(Vec2(640, 360));
        in.setMouseButton(0, true);
        in.setMouseButton(0, false);  // pressed and released within one frame
        frame();
        ASSERT_EQ(probe->hooks(), (std::vector<std::string>{"down", "up"}));
        // As a finger the mouse reports 0, otherwise -1, so a handler can tell it from touches,
        // which count from 0.
        EXPECT_EQ(probe->events[0].pointerId, finger ? 0 : -1);
    }
}

TEST_F(PointerRoutingTest, ATapWithinOneFrameIsADownAndAnUp) {
    Canvas& c = canvas("Canvas");
    auto* probe = box("Box", c.sceneObject(), Vec2(0), 100).sceneObject().addComponent<PointerProbe>();
    frame();
    // Down and up arrive before any frame runs. At the frame the finger is already gone, and still
    // both events must be sent, in order.
    runtime.input().touchDown(4, Vec2(650, 370));
    runtime.input().touchUp(4, Vec2(650, 370));
    frame();
    EXPECT_EQ(probe->hooks(), (std::vector<std::string>{"down", "up"}));
}

TEST_F(PointerRoutingTest, AQuickTapStillCountsWhileTheMouseActsAsThatFinger) {
    Canvas& c = canvas("Canvas");
    auto* probe = box("Box", c.sceneObject(), Vec2(0), 100).sceneObject().addComponent<PointerProbe>();
    UIEventSystem::setMouseIsFinger(true);
    runtime.input().setMousePosition(Vec2(650, 370));
    frame();  // the mouse, unpressed, is followed as finger 0
    // A real touch with the number the mouse is using, begun and ended within one frame. The
    // unpressed mouse followed under that number must not hide it.
    runtime.input().touchDown(0, Vec2(650, 370));
    runtime.input().touchUp(0, Vec2(650, 370));
    frame();
    // Being static, the switch would outlast this test, so it is put back.
    UIEventSystem::setMouseIsFinger(false);
    EXPECT_EQ(probe->hooks(), (std::vector<std::string>{"down", "up"}));
}

TEST_F(PointerRoutingTest, BrokenTouchPositionsAreIgnoredWithALogLine) {
    Canvas& c = canvas("Canvas");
    auto* probe = box("Box", c.sceneObject(), Vec2(0), 100).sceneObject().addComponent<PointerProbe>();
    frame();
    log::clearRecent();
    runtime.input().touchDown(6, Vec2(NAN, 360));
    // The touch stays broken for two frames, yet the line is logged once.
    frame();
    frame();
    EXPECT_EQ(log::countOf("ui: touch 6 reports position (nan, 360); it is ignored until it is a number again"), 1);
    EXPECT_TRUE(probe->events.empty());
    // The finger is down, but with no usable position it is over nothing.
    EXPECT_FALSE(events().isPointerOverUI(6));
}

TEST_F(PointerRoutingTest, IsPointerOverUIAnswersForFingersAndTheMouse) {
    Canvas& c = canvas("Canvas");
    UIRect& button = box("Button", c.sceneObject(), Vec2(0), 100);
    box("Label", c.sceneObject(), Vec2(300, 0), 100).getComponent<Image>()->raycastTarget = false;
    frame();
    Input& in = runtime.input();
    in.touchDown(0, Vec2(640, 360));  // on the button
    in.touchDown(1, Vec2(940, 360));  // on the label, which lets pointers through
    // An empty spot, so the first answer for the mouse is no, whatever the fingers touch.
    in.setMousePosition(Vec2(100, 100));
    frame();
    EXPECT_TRUE(events().isPointerOverUI(0));
    EXPECT_FALSE(events().isPointerOverUI(1));
    EXPECT_FALSE(events().isPointerOverUI(9)) << "no such finger";
    EXPECT_FALSE(events().isPointerOverUI(-1));
    // Inside the button, which covers 590 to 690 by 310 to 410. No frame runs before the question,
    // so the answer has to use the new position.
    in.setMousePosition(Vec2(600, 330));
    EXPECT_TRUE(events().isPointerOverUI(-1));
    EXPECT_TRUE(events().isPointerOverUI()) << "the mouse by default";
    button.sceneObject().setActive(false);
    // Finger 0 is still down at the same place. Only the button has gone, and no frame has run
    // since, so a hit remembered from the last frame would give the wrong answer.
    EXPECT_FALSE(events().isPointerOverUI(0)) << "answers for the interface as it is now";
}

}  // namespace
}  // namespace gloam::test
