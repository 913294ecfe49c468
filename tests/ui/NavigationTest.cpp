// The interface driven by keys and a game controller: the focus among the elements a
// pointer could press, Submit and Cancel, slider steps, the highlight, and nothing at all
// while the pointer is captured for play.

#include "UITestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UINavigation.h"

namespace gloam::test {
namespace {

// A menu of three buttons in a column (Play on top, Quit at the bottom, Options to the
// right of Play) and a volume slider under them; a panel can open over it with one button.
class NavigationTest : public UITest {
protected:
    // Builds the menu and the closed panel, and runs frames so that tests start with everything
    // laid out. The order in which the buttons are made matters: Play comes first and is the one
    // that takes the focus first.
    void SetUp() override {
        setScreen(1280, 720);
        Canvas& menu = canvas("Menu");
        play = button(menu.sceneObject(), "Play", Vec2(0, 200));
        options = button(menu.sceneObject(), "Options", Vec2(400, 200));
        quit = button(menu.sceneObject(), "Quit", Vec2(0, 0));
        UIRect& track = element("Volume", menu.sceneObject(), Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0, -200),
                                Vec2(400, 40));
        volume = track.sceneObject().addComponent<Slider>();
        volume->maxValue = 1.0f;
        volume->setValueWithoutNotify(0.5f);
        // Sort order 5 puts this canvas in front of the menu. The panel is stretched over the
        // whole screen.
        Canvas& top = canvas("Top", 5);
        panel = &element("Panel", top.sceneObject(), Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0)).sceneObject();
        close = button(*panel, "Close", Vec2(0, -250));
        closeButton()->cancel = true;
        panel->setActive(false);
        frame();
        frame();
    }
    CallCounter* button(SceneObject& parent, const char* name, Vec2 at) {
        UIRect& r = box(name, parent, at, 120);
        // A dark grey leaves room for the highlight: on a white image a lighter colour could not
        // be seen or measured.
        r.sceneObject().getComponent<Image>()->setColor(Color{0.2f, 0.2f, 0.2f, 1.0f});
        auto* counter = r.sceneObject().addComponent<CallCounter>();
        // The click calls Bump on the counter of the same object, so the tests can read clicks
        // from its calls.
        r.sceneObject().addComponent<Button>()->onClick = callOf(*counter, "Bump");
        return counter;
    }
    Button* closeButton() { return close->getComponent<Button>(); }
    // The tap is taken in by the frame that follows, so one call is one complete press.
    void press(const char* virtualButton) {
        runtime.input().tapButton(virtualButton);
        frame();
    }
    std::string focused() {
        // No focus is a null object, turned into a name here so that it can be compared like the
        // others.
        SceneObject* f = UINavigation::of(scene)->focused();
        return f ? f->name() : "(none)";
    }

    CallCounter *play = nullptr, *options = nullptr, *quit = nullptr, *close = nullptr;
    Slider* volume = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(NavigationTest, ArrowsMoveTheFocusToTheNearestElementThatWay) {
    press("UI Down");
    EXPECT_EQ(focused(), "Play") << "the first element takes the focus first";
    const struct {
        const char* press;
        const char* then;
    } steps[] = {
        {"UI Right", "Options"}, {"UI Right", "Options"},  // nothing further right
        {"UI Left", "Play"},     {"UI Down", "Quit"},      {"UI Down", "Volume"},
        {"UI Down", "Volume"},   {"UI Up", "Quit"},        {"UI Up", "Play"},
    };
    for (const auto& s : steps) {
        press(s.press);
        EXPECT_EQ(focused(), s.then) << "after " << s.press;
    }
    EXPECT_EQ(play->calls + options->calls + quit->calls, 0) << "moving clicks nothing";
}

TEST_F(NavigationTest, SubmitClicksTheFocusedButtonAndTheOnlyOneAtOnce) {
    press("Submit");
    EXPECT_EQ(focused(), "Play") << "several to choose from: the first is focused, not clicked";
    EXPECT_EQ(play->calls, 0);
    // The first press has set the focus, so this one clicks. From here the count of Play must stay
    // at 1 to the end of the test.
    press("Submit");
    EXPECT_EQ(play->calls, 1);
    press("UI Down");
    press("Submit");
    EXPECT_EQ(quit->calls, 1);

    // The panel in front leaves only its own button within reach: one press clicks it.
    panel->setActive(true);
    frame();
    press("Submit");
    EXPECT_EQ(close->calls, 1);
    EXPECT_EQ(play->calls, 1) << "the buttons behind the panel are out of reach";
    EXPECT_EQ(quit->calls, 1);
}

TEST_F(NavigationTest, CancelClicksTheReachableCancelButton) {
    press("Cancel");
    EXPECT_EQ(close->calls, 0) << "the closed panel's button is not on screen";
    panel->setActive(true);
    frame();
    press("Cancel");
    EXPECT_EQ(close->calls, 1);
    // The panel stays open and its button reachable, so the mark alone decides the next press.
    closeButton()->cancel = false;
    press("Cancel");
    EXPECT_EQ(close->calls, 1) << "only buttons marked cancel";
}

TEST_F(NavigationTest, LeftAndRightStepAFocusedSlider) {
    // Three presses: the first only sets the focus on Play, the next two go down to Quit and to
    // the slider.
    press("UI Down");
    press("UI Down");
    press("UI Down");
    ASSERT_EQ(focused(), "Volume");
    press("UI Right");
    EXPECT_FLOAT_EQ(volume->value(), 0.55f);
    // One press adds 0.05, so twelve more from 0.55 would reach 1.15 if the value were not held at
    // the maximum.
    for (int i = 0; i < 12; ++i) press("UI Right");
    EXPECT_FLOAT_EQ(volume->value(), 1.0f) << "held within its range";
    // The maximum is raised first. The other order would for a moment leave the minimum of 10
    // above the maximum of 1.
    volume->maxValue = 120.0f;
    volume->minValue = 10.0f;
    volume->wholeNumbers = true;
    volume->setValueWithoutNotify(60.0f);
    press("UI Left");
    EXPECT_FLOAT_EQ(volume->value(), 59.0f) << "whole numbers step by one";
    EXPECT_EQ(focused(), "Volume") << "left and right do not leave a slider";
}

TEST_F(NavigationTest, TheFocusIsDrawnLighterAndGivesBackItsColour) {
    Image& playImage = *scene.findByPath("Menu/Play")->getComponent<Image>();
    // A copy, not a reference, since the highlight changes the image's own colour.
    const Color before = playImage.color;
    press("UI Down");
    EXPECT_GT(playImage.color.r, before.r + 0.2f);
    press("UI Down");
    // Compared exactly: the old colour has to come back itself, as a value worked back from the
    // lighter one could drift with each visit.
    EXPECT_EQ(playImage.color, before) << "given back when the focus moves on";
    EXPECT_GT(scene.findByPath("Menu/Quit")->getComponent<Image>()->color.r, before.r + 0.2f);
    // The pointer takes over: a click ends the focus.
    runtime.input().setMouseButton(0, true);
    frame();
    runtime.input().setMouseButton(0, false);
    frame();
    EXPECT_EQ(focused(), "(none)");
    // Quit was made with the same grey as Play, so Play's old colour serves for it too.
    EXPECT_EQ(scene.findByPath("Menu/Quit")->getComponent<Image>()->color, before);
}

TEST_F(NavigationTest, NothingHappensWhileThePointerIsCapturedForPlay) {
    press("UI Down");
    ASSERT_EQ(focused(), "Play");
    runtime.input().setCursorLocked(true);
    frame();
    EXPECT_EQ(focused(), "(none)") << "play ends the focus";
    // With a free pointer, Down would focus Play and the first Submit would click it. The second
    // Submit covers the case where the first one only sets the focus.
    for (const char* b : {"UI Down", "Submit", "Submit", "Cancel"}) press(b);
    EXPECT_EQ(focused(), "(none)");
    EXPECT_EQ(play->calls + quit->calls + options->calls, 0);
}

}  // namespace
}  // namespace gloam::test
