/*
 * Exercises buttons, sliders, labels and image fill through simulated touches and direct setters.
 * Clicks and value changes are observed from outside: the widget's event list calls Bump on a
 * CallCounter in the same scene, and the tests compare its count. SliderTest extends the basic
 * fixture with a track and a fill. Each touch is followed by a frame, since input is fed to the
 * interface when the runtime steps.
 */
#include "UITestSupport.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <cmath>

namespace gloam::test {
namespace {

class WidgetTest : public UITest {
protected:
    void SetUp() override {
        setScreen(1280, 720);
        root = &canvas("Canvas").sceneObject();
        counter = scene.createObject("Counter").addComponent<CallCounter>();
    }
    void press(int finger, Vec2 p) {
        runtime.input().touchDown(finger, p);
        frame();
    }
    void release(int finger, Vec2 p) {
        runtime.input().touchUp(finger, p);
        frame();
    }
    SceneObject* root = nullptr;
    CallCounter* counter = nullptr;
};

TEST_F(WidgetTest, AButtonClicksWhenPressedAndReleasedOnIt) {
    // At the screen centre this covers x 540..740 and y 260..460, so the point off at (1100, 600)
    // lies well outside it.
    UIRect& rect = box("Play", *root, Vec2(0), 200);
    auto* button = rect.sceneObject().addComponent<Button>();
    button->onClick = callOf(*counter, "Bump");
    // The caption reaches only 25 units from the centre. A press at the centre therefore lands on
    // the child, while one 60 to the right lands on the button itself.
    box("Caption", rect.sceneObject(), Vec2(0), 50);  // a child element counts as the button
    frame();
    const Vec2 on(640, 360), off(1100, 600);

    const struct {
        const char* what;
        Vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {"down and up on it", on + Vec2(60, 0), on, true, 1},
        {"down and up on its child", on, on, true, 1},
        {"released elsewhere", on, off, true, 0},
        {"pressed elsewhere, released on it", off, on, true, 0},
        {"not interactable", on, on, false, 0},
    };
    // Each case uses its own finger id, so no touch continues one from an earlier case.
    int finger = 0;
    for (const auto& k : cases) {
        counter->calls = 0;
        button->setInteractable(k.interactable);
        press(finger, k.down);
        // A finger that changes place gets a move and a frame of its own before the release, as a
        // real drag would.
        if (k.up != k.down) {
            runtime.input().touchMove(finger, k.up);
            frame();
        }
        release(finger, k.up);
        EXPECT_EQ(counter->calls, k.clicks) << k.what;
        ++finger;
    }

    // Made non-interactable while held: no click, and nothing left pressed.
    button->setInteractable(true);
    counter->calls = 0;
    // Finger 7 is not used by the cases above, which take 0 to 4.
    press(7, on);
    EXPECT_TRUE(button->isPressed());
    button->setInteractable(false);
    release(7, on);
    EXPECT_EQ(counter->calls, 0);
    EXPECT_FALSE(button->isPressed());
}

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base fixture must run first, because it creates the root and counter used here.
        WidgetTest::SetUp();
        // A 400-unit track centred on the screen: x 440..840.
        UIRect& track = box("Volume", *root, Vec2(0), 0);
        track.setSizeDelta(Vec2(400, 40));
        slider = track.sceneObject().addComponent<Slider>();
        // Anchors from 0 to 1 with no size delta stretch the fill over the whole track until the
        // slider moves its anchors.
        UIRect& fill = element("Fill", track.sceneObject(), Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0));
        slider->fillRect = &fill;
        slider->onValueChanged = callOf(*counter, "Bump");
        frame();
    }
    Slider* slider = nullptr;
};

TEST_F(SliderTest, ValuesAreClampedAndEveryChangeNotifiesOnce) {
    slider->minValue = 0;
    slider->maxValue = 10;
    const struct {
        float set;
        float value;
        // Setting 4 again changes nothing, so the count stays 1. 25 is clamped to 10 and notifies,
        // but 12 clamps to the same 10 and does not. -3 becomes 0 and makes the third call.
        int calls;  // total so far
    } steps[] = {{4, 4, 1}, {4, 4, 1}, {25, 10, 2}, {12, 10, 2}, {-3, 0, 3}};
    for (const auto& s : steps) {
        slider->setValue(s.set);
        EXPECT_EQ(slider->value(), s.value) << "set " << s.set;
        EXPECT_EQ(counter->calls, s.calls) << "set " << s.set;
    }
    slider->setValueWithoutNotify(6);
    EXPECT_EQ(slider->value(), 6);
    EXPECT_EQ(counter->calls, 3);

    slider->wholeNumbers = true;
    slider->setValueWithoutNotify(6.6f);
    EXPECT_EQ(slider->value(), 7);
    // The range is a plain field written without a setter, so value() has to reflect the new
    // maximum when it is read: the held 7 becomes 5.
    slider->maxValue = 5;
    EXPECT_EQ(slider->value(), 5) << "a narrowed range clamps the value it holds";

    // Clearing the recent log first makes the count below cover this one refusal only.
    log::clearRecent();
    slider->setValue(NAN);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(log::countOf("ui: Slider on 'Canvas/Volume': value NaN refused; it stays 5"), 1);
}

TEST_F(SliderTest, PressingAndDraggingMoveTheValueAlongTheTrack) {
    slider->minValue = 0;
    slider->maxValue = 2;
    // The track starts at x 440, so (540 - 440) / 400 = 0.25, and a quarter of the range 0..2 is
    // 0.5.
    press(0, Vec2(540, 360));  // a quarter along
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_NEAR(slider->fillRect->anchorMax().x, 0.25f, 1e-5f) << "the fill follows";

    // Here y 500 is below the track, which spans 340..380, yet x still counts: (740 - 440) / 400 =
    // 0.75, giving 1.5.
    runtime.input().touchMove(0, Vec2(740, 500));  // drags may leave the track
    frame();
    EXPECT_NEAR(slider->value(), 1.5f, 1e-5f);
    runtime.input().touchMove(0, Vec2(2000, 360));
    frame();
    EXPECT_EQ(slider->value(), 2.0f) << "beyond the end: the maximum";
    release(0, Vec2(2000, 360));
    // The press and the two moves each changed the value once. The release at the last position
    // adds no call.
    EXPECT_EQ(counter->calls, 3);

    slider->interactable = false;
    press(1, Vec2(540, 360));
    EXPECT_EQ(slider->value(), 2.0f) << "a non-interactable slider ignores presses";
    release(1, Vec2(540, 360));

    slider->interactable = true;
    slider->direction = SliderDirection::RightToLeft;
    // The same point is now measured from the right end: 1 - 0.25 = 0.75 of the range, or 1.5. The
    // fill keeps its right edge at 1 and starts at 0.25.
    press(2, Vec2(540, 360));
    EXPECT_NEAR(slider->value(), 1.5f, 1e-5f);
    EXPECT_NEAR(slider->fillRect->anchorMin().x, 0.25f, 1e-5f);
    EXPECT_EQ(slider->fillRect->anchorMax().x, 1.0f);
}

TEST_F(WidgetTest, ALabelChangesOnlyWhenItsTextDiffers) {
    auto* label = scene.createObject("Label", &root->transform()).addComponent<TextLabel>();
    // Revisions are compared with this starting value, so the test does not depend on where the
    // numbering begins.
    const uint64_t start = label->revision();
    EXPECT_TRUE(label->setText("3/8"));
    EXPECT_FALSE(label->setText("3/8"));
    EXPECT_EQ(label->revision(), start + 1);
    EXPECT_TRUE(label->setNumber(-42));
    EXPECT_EQ(label->text(), "-42");
    EXPECT_FALSE(label->setNumber(-42));
    EXPECT_EQ(label->revision(), start + 2);
    EXPECT_FALSE(label->raycastTarget) << "labels let pointers through unless told";
}

TEST_F(WidgetTest, FillAmountStaysWithinZeroAndOne) {
    auto* image = box("Bar", *root, Vec2(0), 100).getComponent<Image>();
    // The last two inputs are not finite: NaN has to give an empty bar, and infinity a full one.
    const struct {
        float set, fill;
    } cases[] = {{0.4f, 0.4f}, {1.11f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (const auto& k : cases) {
        image->setFillAmount(k.set);
        EXPECT_EQ(image->fillAmount(), k.fill) << "set " << k.set;
    }
}

}  // namespace
}  // namespace gloam::test
