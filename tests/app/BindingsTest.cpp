// The player's bindings of keys and controller buttons: what a press does after a rebinding,
// how a name bound twice is settled, the capture of the next press for a binding, and the
// bindings kept in the settings store from one launch to the next.

#include "platform/app/DeviceMapping.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>

namespace gloam {
namespace {

using Action = InputBindings::Action;
using Device = InputBindings::Device;
constexpr float kDt = 1.0f / 60.0f;

class BindingsTest : public ::testing::Test {
protected:
    template <class F>
    void frame(F&& events) {
        in.endFrame();
        events();
        mapping.endFrame(in, kDt);
    }
    void tap(const char* key) {
        frame([&] { mapping.key(in, key, true); });
    }
    void lift(const char* key) {
        frame([&] { mapping.key(in, key, false); });
    }
    Input in;
    DeviceMapping mapping;
};

TEST_F(BindingsTest, AReboundKeyDoesTheActionAndTheOldOneNoLonger) {
    ASSERT_TRUE(in.bindings().assign(Action::Interact, Device::Key, 0, "F").changed);
    tap("F");
    EXPECT_TRUE(in.buttonDown("Interact"));
    lift("F");
    tap("E");
    EXPECT_FALSE(in.buttonHeld("Interact")) << "E was Interact's key";
    EXPECT_TRUE(in.buttonDown("Submit")) << "the menus keep their own keys";
    lift("E");

    // A move direction and a controller button.
    in.bindings().assign(Action::MoveForward, Device::Key, 0, "I");
    tap("I");
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f);
    EXPECT_FALSE(in.buttonDown("Inventory")) << "I moved from the inventory to forward";
    lift("I");
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
    in.bindings().assign(Action::Pause, Device::Pad, 0, "y");
    frame([&] { mapping.padButton(in, "y", true); });
    EXPECT_TRUE(in.buttonDown("Pause"));
    frame([&] { mapping.padButton(in, "y", false); });
    frame([&] { mapping.padButton(in, "start", true); });
    EXPECT_FALSE(in.buttonDown("Pause"));
}

TEST_F(BindingsTest, ANameBoundElsewhereSwapsPlacesSoNoKeyDoesTwoActions) {
    InputBindings& b = in.bindings();
    // E is Interact's; giving it to Crouch's first place hands Interact Crouch's C.
    const InputBindings::Assignment done = b.assign(Action::Crouch, Device::Key, 0, "E");
    EXPECT_TRUE(done.swapped);
    EXPECT_EQ(done.otherAction, Action::Interact);
    EXPECT_EQ(done.otherNow, "C");
    EXPECT_EQ(b.binding(Action::Crouch, Device::Key, 0), "E");
    EXPECT_EQ(b.binding(Action::Interact, Device::Key, 0), "C");
    EXPECT_EQ(b.actionsOf(Device::Key, "E"), 1u << static_cast<int>(Action::Crouch));

    // Into an empty place: the other place is left empty.
    const InputBindings::Assignment moved = b.assign(Action::RunHold, Device::Key, 1, "Tab");
    EXPECT_TRUE(moved.swapped);
    EXPECT_EQ(moved.otherAction, Action::Inventory);
    EXPECT_EQ(moved.otherNow, "");
    EXPECT_EQ(b.binding(Action::Inventory, Device::Key, 0), "");

    // The right-hand modifiers are the left ones; Escape and the window's keys cannot be bound.
    EXPECT_EQ(b.assign(Action::Crouch, Device::Key, 1, "Right Ctrl").changed, false) << "Ctrl is Crouch's already";
    for (const char* reserved : {"Escape", "F3", "F11"}) {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(b.assign(Action::Pause, Device::Key, 1, reserved).changed);
    }
    b.resetDefaults();
    EXPECT_EQ(b.binding(Action::Interact, Device::Key, 0), "E");
}

TEST_F(BindingsTest, AKeyHeldWhileItsBindingChangesReleasesWhatItPressed) {
    frame([&] { mapping.key(in, "Left Shift", true); });
    EXPECT_TRUE(in.buttonHeld("RunHold"));
    in.bindings().assign(Action::RunHold, Device::Key, 0, "Q");
    lift("Left Shift");
    EXPECT_FALSE(in.buttonHeld("RunHold"));
    // Both shifts held count twice: letting one go keeps running.
    in.bindings().resetDefaults();
    frame([&] {
        mapping.key(in, "Left Shift", true);
        mapping.key(in, "Right Shift", true);
    });
    lift("Right Shift");
    EXPECT_TRUE(in.buttonHeld("RunHold"));
    lift("Left Shift");
    EXPECT_FALSE(in.buttonHeld("RunHold"));
}

TEST_F(BindingsTest, ACaptureTakesTheNextPressAndEscapeCancelsIt) {
    struct Case {
        Device device;
        bool pad;           // the press comes from a controller
        const char* press;
        Input::BindingCapture state;
        const char* taken;
    };
    const Case cases[] = {
        {Device::Key, false, "F", Input::BindingCapture::Taken, "F"},
        {Device::Key, false, "Right Shift", Input::BindingCapture::Taken, "Left Shift"},
        {Device::Key, false, "Delete", Input::BindingCapture::Taken, ""},
        {Device::Key, false, "Escape", Input::BindingCapture::Cancelled, ""},
        {Device::Key, false, "F11", Input::BindingCapture::Waiting, ""},
        {Device::Key, true, "a", Input::BindingCapture::Waiting, ""},
        {Device::Pad, true, "x", Input::BindingCapture::Taken, "x"},
        {Device::Pad, true, "back", Input::BindingCapture::Cancelled, ""},
        {Device::Pad, false, "Escape", Input::BindingCapture::Cancelled, ""},
        {Device::Pad, false, "G", Input::BindingCapture::Waiting, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        in.beginBindingCapture(c.device);
        frame([&] {
            if (c.pad) mapping.padButton(in, c.press, true);
            else mapping.key(in, c.press, true);
        });
        EXPECT_EQ(in.bindingCaptureState(), c.state);
        EXPECT_EQ(std::string(in.bindingCaptured()), c.taken);
        // The press is the capture's alone: Escape neither pauses nor goes back.
        for (const char* button : {"Pause", "Cancel", "Submit", "Interact", "RunHold"}) EXPECT_FALSE(in.buttonHeld(button)) << button;
        frame([&] {
            if (c.pad) mapping.padButton(in, c.press, false);
            else mapping.key(in, c.press, false);
        });
        in.endBindingCapture();
    }
    // Once it is over, the same key does its action again.
    tap("Escape");
    EXPECT_TRUE(in.buttonDown("Pause"));
}

TEST(BindingsStore, BindingsAreKeptAndABadStoredOneIsLeftOut) {
    auto store = SettingsStore::openInMemory();
    InputBindings saved;
    saved.assign(Action::Interact, Device::Key, 0, "F");
    saved.assign(Action::Crouch, Device::Pad, 1, "");
    saved.assign(Action::Inventory, Device::Pad, 0, "y");
    saved.save(*store);
    EXPECT_EQ(store->getString("gloam.key1.Interact"), "F");
    EXPECT_EQ(store->getString("gloam.pad2.Crouch"), "");

    InputBindings loaded;
    loaded.load(*store);
    for (int a = 0; a < InputBindings::kActions; ++a)
        for (Device d : {Device::Key, Device::Pad})
            for (int p = 0; p < InputBindings::kPlaces; ++p)
                EXPECT_EQ(loaded.binding(static_cast<Action>(a), d, p), saved.binding(static_cast<Action>(a), d, p))
                    << InputBindings::storeKey(static_cast<Action>(a), d, p);

    // Hand-edited: Escape is refused, and a key already bound by an earlier stored place is
    // left out; the defaults that are not stored stay.
    auto edited = SettingsStore::openInMemory();
    edited->setString("gloam.key1.Pause", "Escape");
    edited->setString("gloam.key1.MoveForward", "Q");
    edited->setString("gloam.key1.Crouch", "Q");
    edited->setString("gloam.key2.Interact", "S");
    log::clearRecent();
    InputBindings b;
    b.load(*edited);
    EXPECT_EQ(b.binding(Action::Pause, Device::Key, 0), "P");
    EXPECT_EQ(b.binding(Action::MoveForward, Device::Key, 0), "Q");
    EXPECT_EQ(b.binding(Action::Crouch, Device::Key, 0), "C");
    EXPECT_EQ(b.binding(Action::Interact, Device::Key, 1), "S") << "a stored place wins over a default one";
    EXPECT_EQ(b.binding(Action::MoveBack, Device::Key, 0), "");
    EXPECT_EQ(b.actionsOf(Device::Key, "S"), 1u << static_cast<int>(Action::Interact));
    EXPECT_GE(log::recent().size(), 2u);
}

}  // namespace
}  // namespace gloam
