// Keys, mouse, pads and fingers into the input model, without a window.

#include "platform/app/DeviceMapping.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace gloam {
namespace {

// The step handed to every end of frame in these tests. Stick look is a rate per second, so its
// expected values are multiplied by this.
constexpr float kDt = 1.0f / 60.0f;

// gtest builds a new fixture for each test, so no held key, finger or axis value passes from one
// test to the next. Within a test both objects keep their state from frame to frame, and many of
// the checks rely on that.
class DeviceMappingTest : public ::testing::Test {
protected:
    // The events of one frame, then the mapping's end of frame; the game would read here.
    template <class F>
    void frame(F&& events) {
        // This ends the previous frame, so it has to come before the events. It clears the down
        // and up edges, and run after the events it would wipe the very edges the checks read once
        // frame() has returned.
        in.endFrame();
        events();
        // The event calls carry no time, so this is the one place where the mapping learns how
        // long the frame was and can turn a held stick into an amount of look.
        mapping.endFrame(in, kDt);
    }
    Input in;
    DeviceMapping mapping;
};

// Each row goes through three frames: press, hold without any event, release. The rows share one
// mapping, so the release also clears the way for the next row: a W left down would cancel the S
// that comes later and give 0 instead of -1.
TEST_F(DeviceMappingTest, KeysDriveTheMoveAxesAndTheNamedButtons) {
    struct Case {
        const char* key;
        float horizontal, vertical;
        const char* button;
    };
    // Some keys are listed twice because one key can feed several outputs: E is both Interact and
    // Submit, Escape both Pause and Cancel, Up both the axis and UI Up. A row names at most one
    // button, so each further button needs a row of its own.
    const Case cases[] = {
        {"W", 0, 1, nullptr},          {"Up", 0, 1, nullptr},      {"S", 0, -1, nullptr},
        {"Down", 0, -1, nullptr},      {"A", -1, 0, nullptr},      {"Left", -1, 0, nullptr},
        {"D", 1, 0, nullptr},          {"Right", 1, 0, nullptr},   {"Left Shift", 0, 0, "RunHold"},
        {"Right Shift", 0, 0, "RunHold"}, {"C", 0, 0, "Crouch"},   {"Left Ctrl", 0, 0, "Crouch"},
        {"E", 0, 0, "Interact"},       {"Escape", 0, 0, "Pause"},  {"P", 0, 0, "Pause"},
        {"Tab", 0, 0, "Inventory"},    {"I", 0, 0, "Inventory"},   {"Return", 0, 0, "Submit"},
        {"Keypad Enter", 0, 0, "Submit"}, {"Space", 0, 0, "Submit"}, {"E", 0, 0, "Submit"},
        {"Escape", 0, 0, "Cancel"},    {"Backspace", 0, 0, "Cancel"}, {"Up", 0, 1, "UI Up"},
        {"S", 0, -1, "UI Down"},       {"Left", -1, 0, "UI Left"}, {"D", 1, 0, "UI Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        frame([&] { mapping.key(in, c.key, true); });
        EXPECT_TRUE(in.keyHeld(c.key)) << "the raw key is kept too";
        EXPECT_FLOAT_EQ(in.axis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(in.axis("Vertical"), c.vertical);
        if (c.button) {
            EXPECT_TRUE(in.buttonDown(c.button));
        }
        // No event arrives while the key stays down, so only the edge may go; the held state must
        // not depend on key repeats.
        frame([&] {});
        if (c.button) {
            EXPECT_FALSE(in.buttonDown(c.button)) << "down in exactly one frame";
            EXPECT_TRUE(in.buttonHeld(c.button));
        }
        frame([&] { mapping.key(in, c.key, false); });
        EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
        EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
        if (c.button) {
            EXPECT_TRUE(in.buttonUp(c.button));
        }
    }
}

// Opposite directions add up, here -1 from A and 1 from Right. A button counts as held while at
// least one of its sources holds it, and its edges come only from the first press and the last
// release.
TEST_F(DeviceMappingTest, OppositeKeysCancelAndTwoSourcesOfOneButtonPressItOnce) {
    frame([&] {
        mapping.key(in, "A", true);
        mapping.key(in, "Right", true);
        mapping.key(in, "Left Shift", true);
    });
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_TRUE(in.buttonDown("RunHold"));
    // The pad joins as a second holder, and the key repeat must not count as a third. If it did,
    // one release of the key and one of the pad would leave a holder behind and buttonUp would not
    // come at the end.
    frame([&] {
        mapping.padButton(in, "leftshoulder", true);
        mapping.key(in, "Left Shift", true);  // a key repeat
    });
    EXPECT_FALSE(in.buttonDown("RunHold")) << "a second holder is no second press";
    frame([&] { mapping.key(in, "Left Shift", false); });
    EXPECT_TRUE(in.buttonHeld("RunHold")) << "the pad still holds it";
    frame([&] { mapping.padButton(in, "leftshoulder", false); });
    EXPECT_TRUE(in.buttonUp("RunHold"));
}

// The mouse reports a distance, so its axis is pixels times a factor with no time in it. The stick
// reports a position, so its axis is a speed times the frame's length.
TEST_F(DeviceMappingTest, MouseMotionAndTheRightStickFeedTheLookAxesForOneFrame) {
    frame([&] { mapping.mouseMotion(in, Vec2(100, 100), Vec2(30, -10)); });
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 30 * DeviceMapping::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -10 * DeviceMapping::kMouseAxisPerPixel);
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100));
    EXPECT_EQ(in.mouseDelta(), Vec2(30, -10));
    frame([&] {});
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0) << "a look axis is this frame's motion";

    frame([&] { mapping.padAxis(in, "rightx", 1.0f); });
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), DeviceMapping::kStickLookPerSecond * kDt) << "a held stick turns at a rate";
    // The stick value stays until another reading replaces it, so rightx has to be set back to 0
    // before Mouse X can read 0. The sign of righty is turned round, -1 giving a positive Mouse Y,
    // while the mouse's own y keeps its sign, as the -10 above shows.
    frame([&] {
        mapping.padAxis(in, "rightx", 0.0f);
        mapping.padAxis(in, "righty", -1.0f);  // pushed up
    });
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), DeviceMapping::kStickLookPerSecond * kDt);
}

TEST_F(DeviceMappingTest, TheLeftStickMovesOutsideItsDeadZone) {
    struct Case {
        float x, y, horizontal, vertical;
    };
    // The last row gives away the dead zone: with a linear scale from its edge to 1, (0.6 - 0.2) /
    // (1 - 0.2) = 0.5, so it is 0.2 wide. The jitter row has a length of about 0.18 and stays
    // inside.
    const Case cases[] = {
        {0.15f, -0.1f, 0, 0},        // resting stick jitter
        {1.0f, 0.0f, 1, 0},          // full right
        {0.0f, -1.0f, 0, 1},         // pushed forward (SDL's y runs down)
        {0.6f, 0.0f, 0.5f, 0},       // half way between the dead zone and the rim
    };
    // Both axes are sent for every row because the mapping remembers the last reading of each.
    // Without the lefty of 0 in the last row, the -1 from the row before would still push forward.
    for (const Case& c : cases) {
        frame([&] {
            mapping.padAxis(in, "leftx", c.x);
            mapping.padAxis(in, "lefty", c.y);
        });
        EXPECT_NEAR(in.axis("Horizontal"), c.horizontal, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(in.axis("Vertical"), c.vertical, 1e-5f) << c.x << ", " << c.y;
    }
    frame([&] { mapping.padsGone(in); });
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0) << "an unplugged pad lets go";
}

// The mapping may write an axis only when a device has changed its value. If it wrote the 0 of its
// idle devices in each frame, it would wipe what the on-screen controls had set.
TEST_F(DeviceMappingTest, AnAxisSetByOnScreenControlsStaysUntilADeviceChangesIt) {
    frame([&] {});
    in.setAxis("Horizontal", 0.4f);  // the on-screen stick
    in.setAxis("Mouse X", 2.0f);     // a touch look area
    frame([&] {});
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 2.0f);
    // The key gives the mapping a new value of its own, and that takes the place of the 0.4.
    frame([&] { mapping.key(in, "D", true); });
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
}

// A mapping built without the touch flag passes a click on twice, as raw mouse button 0 and as the
// Interact button, and makes no touch of it.
TEST_F(DeviceMappingTest, LeftClickIsInteractOnADesktop) {
    frame([&] { mapping.mouseButton(in, 0, true, Vec2(10, 20)); });
    EXPECT_TRUE(in.buttonDown("Interact"));
    EXPECT_TRUE(in.mouseButtonDown(0));
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(DeviceMappingTest, InTouchModeTheMouseIsFingerZeroAndWritesNoMouseState) {
    // Touch mode is chosen in the constructor, so this test needs a mapping of its own. The
    // fixture's frame() would end the frame on the wrong mapping; touchFrame keeps the same order
    // of calls for this one, on the shared Input.
    DeviceMapping touch(true);
    auto touchFrame = [&](auto&& events) {
        in.endFrame();
        events();
        touch.endFrame(in, kDt);
    };
    touchFrame([&] { touch.mouseButton(in, 0, true, Vec2(50, 60)); });
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].fingerId, 0);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(50, 60));
    // The press shows up only as a touch, so code that reads touches as well as mouse and buttons
    // does not act on it twice.
    EXPECT_FALSE(in.mouseButton(0));
    EXPECT_FALSE(in.buttonDown("Interact"));

    // The step agrees with the positions: from (50, 60) to (70, 65) is (20, 5).
    touchFrame([&] { touch.mouseMotion(in, Vec2(70, 65), Vec2(20, 5)); });
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(20, 5));
    EXPECT_FALSE(in.axisExists("Mouse X")) << "the on-screen controls own the look axes";

    touchFrame([&] { touch.mouseButton(in, 0, false, Vec2(70, 65)); });
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    // A lifted finger is still listed, as Ended, in the frame of the release. It leaves the list
    // only when the next frame begins.
    touchFrame([&] {});
    EXPECT_EQ(in.touchCount(), 0);
}

// Device ids can be any 64-bit number, so each finger gets the lowest free slot when it goes down:
// 9001 gets 0 and 42 gets 1. A slot freed at once could stand for an ending and a beginning touch
// in the same frame.
TEST_F(DeviceMappingTest, FingersGetSmallIdsThatAreFreedOnlyAfterTheFrameTheyLifted) {
    frame([&] {
        mapping.finger(in, 9001, FingerPhase::Down, Vec2(10, 10));
        mapping.finger(in, 42, FingerPhase::Down, Vec2(20, 20));
    });
    EXPECT_EQ(mapping.fingerSlot(9001), 0);
    EXPECT_EQ(mapping.fingerSlot(42), 1);
    frame([&] {
        mapping.finger(in, 9001, FingerPhase::Up, Vec2(11, 11));
        mapping.finger(in, 7, FingerPhase::Down, Vec2(30, 30));  // in the same frame
    });
    EXPECT_EQ(mapping.fingerSlot(7), 2) << "id 0 ends in this frame and is not handed out again yet";
    // The three are the ended touch in slot 0, finger 42 still down in slot 1 and the new finger 7
    // in slot 2.
    ASSERT_EQ(in.touchCount(), 3);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    frame([&] { mapping.finger(in, 8, FingerPhase::Down, Vec2(40, 40)); });
    EXPECT_EQ(mapping.fingerSlot(8), 0);

    // Fingers 42, 7 and 8 are still down, so the twenty new ones compete for what is left of
    // kMaxFingers.
    frame([&] {
        for (int64_t f = 100; f < 120; ++f) mapping.finger(in, f, FingerPhase::Down, Vec2(1, 1));
    });
    EXPECT_EQ(in.touchCount(), DeviceMapping::kMaxFingers) << "extra fingers are dropped, not crashed on";
}

TEST_F(DeviceMappingTest, BrokenDeviceReadingsAreLoggedOnceAndIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The recent lines belong to the log and not to the fixture, so warnings left by earlier tests
    // have to go before the count.
    log::clearRecent();
    // Stick, mouse and finger all send values that are not finite within one frame. They share a
    // single warning, so a broken device cannot flood the log.
    frame([&] {
        mapping.padAxis(in, "leftx", nan);
        mapping.mouseMotion(in, Vec2(inf, 5), Vec2(nan, 1));
        mapping.finger(in, 3, FingerPhase::Down, Vec2(nan, nan));
        mapping.mouseButton(in, 0, true, Vec2(1e30f, 0));
    });
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_TRUE(std::isfinite(in.mousePosition().x));
    int warnings = 0;
    // rfind with position 0 can match only at the start of the line, so this adds 1 for each line
    // that begins with the text.
    for (const std::string& line : log::recent()) warnings += line.rfind("input: a device reported", 0) == 0;
    EXPECT_EQ(warnings, 1) << "one clear line, not one per event";
}

TEST_F(DeviceMappingTest, LosingFocusReleasesEverythingHeld) {
    frame([&] {
        mapping.key(in, "W", true);
        mapping.key(in, "E", true);
        mapping.finger(in, 5, FingerPhase::Down, Vec2(3, 4));
    });
    // Releasing everything takes the same path for the game as real releases: the button gets its
    // up edge and the touch its Ended phase. Losing focus brings no position, so the touch ends
    // where it was last seen, at (3, 4).
    frame([&] { mapping.releaseAll(in); });
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
    EXPECT_FALSE(in.keyHeld("W"));
    EXPECT_TRUE(in.buttonUp("Interact"));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[0].position, Vec2(3, 4));
}

TEST_F(DeviceMappingTest, TheDeviceUsedLastSetsTheInputMode) {
    // The rows run in order and each builds on the mode the row before left. Finger rows stand
    // between the others so that a switch to Desktop can be seen, and each uses a new id because
    // the earlier fingers are not lifted. The still mouse and the stick at 0.1 follow a Touch row
    // and must leave it at Touch.
    const struct {
        const char* what;
        std::function<void()> use;
        InputMode mode;
    } uses[] = {
        {"a finger", [&] { mapping.finger(in, 1, FingerPhase::Down, Vec2(5, 5)); }, InputMode::Touch},
        {"a key", [&] { mapping.key(in, "W", true); }, InputMode::Desktop},
        {"a finger again", [&] { mapping.finger(in, 2, FingerPhase::Down, Vec2(5, 5)); }, InputMode::Touch},
        {"a mouse move", [&] { mapping.mouseMotion(in, Vec2(9, 9), Vec2(2, 0)); }, InputMode::Desktop},
        {"a finger", [&] { mapping.finger(in, 3, FingerPhase::Down, Vec2(5, 5)); }, InputMode::Touch},
        {"a mouse that reports no motion", [&] { mapping.mouseMotion(in, Vec2(9, 9), Vec2(0, 0)); }, InputMode::Touch},
        {"a pad stick inside its dead zone", [&] { mapping.padAxis(in, "leftx", 0.1f); }, InputMode::Touch},
        {"a pad button", [&] { mapping.padButton(in, "a", true); }, InputMode::Desktop},
        {"a finger", [&] { mapping.finger(in, 4, FingerPhase::Down, Vec2(5, 5)); }, InputMode::Touch},
        {"a mouse click", [&] { mapping.mouseButton(in, 0, true, Vec2(5, 5)); }, InputMode::Desktop},
    };
    // The counter and the mode are read again after each row, so every row is judged by its own
    // change. This also works for the first row, whatever mode Input starts in.
    uint32_t changes = in.modeChanges();
    InputMode before = in.inputMode();
    for (const auto& u : uses) {
        frame(u.use);
        EXPECT_EQ(in.inputMode(), u.mode) << u.what;
        EXPECT_EQ(in.modeChanges(), changes + (u.mode != before ? 1u : 0u)) << u.what << ": counted once a change";
        changes = in.modeChanges();
        before = in.inputMode();
    }
    // The last row left the mode at Desktop and a key would ask for Desktop again, so only the pin
    // can keep it at Touch.
    in.pinMode(InputMode::Touch);
    frame([&] { mapping.key(in, "S", true); });
    EXPECT_EQ(in.inputMode(), InputMode::Touch) << "a pinned mode stays";
}

TEST_F(DeviceMappingTest, AFreePointerMovesWithoutTurningTheView) {
    mapping.setMouseLooks(false);
    frame([&] { mapping.mouseMotion(in, Vec2(100, 100), Vec2(30, -10)); });
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    EXPECT_EQ(in.mouseDelta(), Vec2(0.0f)) << "no raw motion either";
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100)) << "the pointer itself moves";
    mapping.setMouseLooks(true);
    // The motion dropped while the pointer was free is not saved up: the axis shows 30 pixels, not
    // 60.
    frame([&] { mapping.mouseMotion(in, Vec2(130, 90), Vec2(30, -10)); });
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 30 * DeviceMapping::kMouseAxisPerPixel);
}

// Pressing and releasing use different limits, so a stick trembling near one of them does not step
// through a menu by itself. A reading of 0.7 presses, 0.5 keeps the hold and 0.3 ends it; without
// that release the second -0.7 would give no new UI Up.
TEST_F(DeviceMappingTest, TheLeftStickPushedIsOneNavigationStepUntilItComesBack) {
    const struct {
        float x, y;
        const char* down;  // the navigation button that goes down at this reading, or none
    } readings[] = {
        {0, -0.7f, "UI Up"}, {0, -0.9f, nullptr}, {0, -0.5f, nullptr},  // held above the release line
        {0, -0.3f, nullptr}, {0, -0.7f, "UI Up"}, {0, 0, nullptr},
        {0.8f, 0, "UI Right"}, {0, 0, nullptr}, {-0.8f, 0, "UI Left"}, {0, 0.8f, "UI Down"},
    };
    // The state runs on from reading to reading, so the order of the rows matters. The last two go
    // straight from left to down without a rest at the centre, and the new direction must still
    // count as a press.
    for (const auto& r : readings) {
        frame([&] {
            mapping.padAxis(in, "leftx", r.x);
            mapping.padAxis(in, "lefty", r.y);
        });
        // All four buttons are checked at each reading, so a push that also sets off a neighbour
        // fails. The null test comes first because a std::string must not be built from a null
        // pointer.
        for (const char* b : {"UI Up", "UI Down", "UI Left", "UI Right"})
            EXPECT_EQ(in.buttonDown(b), r.down && std::string(r.down) == b) << b << " at (" << r.x << ", " << r.y << ")";
    }
}

}  // namespace
}  // namespace gloam
