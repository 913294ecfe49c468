// The Controls page of the menu's settings: it lists the bindings, a pressed cell takes the
// next key, Escape cancels the wait, a key bound elsewhere swaps places with a note, and
// the bindings are kept for the next launch.

#include "game/ControlsPage.h"
#include "platform/app/DeviceMapping.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace gloam::test {
namespace {

using Action = InputBindings::Action;
using Device = InputBindings::Device;
constexpr float kFrame = 1.0f / 60.0f;
const std::string kPage = "Menu/UI/Settings/Controls/Panel";

class ControlsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("gloam_controls_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void openPage(Runtime& rt) {
        std::vector<DocError> errors;
        ASSERT_TRUE(rt.scenes().loadNow("MainMenu", &errors)) << (errors.empty() ? "" : errors.front().text());
        frames(rt, 2);
        click(rt, "Menu/UI/Start/Settings");
        click(rt, "Menu/UI/Settings/Panel/ControlsButton");
        frames(rt, 1);
        ASSERT_TRUE(rt.scene()->findByPath(kPage)->activeInHierarchy());
    }
    static void frames(Runtime& rt, int n) {
        for (int i = 0; i < n; ++i) rt.step(kFrame);
    }
    static void click(Runtime& rt, const std::string& path) {
        SceneObject* o = rt.scene()->findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<Button>()->Click();
    }
    static std::string text(Runtime& rt, const std::string& path) {
        SceneObject* o = rt.scene()->findByPath(path);
        return o ? o->getComponent<TextLabel>()->text() : "(no " + path + ")";
    }
    static std::string cell(const char* action, const char* column) { return kPage + "/Rows/" + action + "/" + column; }
    // A key pressed and let go on the keyboard, one frame each.
    void press(Runtime& rt, const char* key) {
        devices.key(rt.input(), key, true);
        devices.endFrame(rt.input(), kFrame);
        frames(rt, 1);
        devices.key(rt.input(), key, false);
        devices.endFrame(rt.input(), kFrame);
        frames(rt, 1);
    }

    std::filesystem::path dir;
    DeviceMapping devices;
};

TEST_F(ControlsPageTest, ACellTakesTheNextKeyEscapeCancelsAndTheBindingsAreKept) {
    {
        Runtime rt({dir.string(), 1});
        openPage(rt);
        EXPECT_EQ(text(rt, cell("Interact", "Key1") + "/Label"), "E");
        EXPECT_EQ(text(rt, cell("RunHold", "Key1") + "/Label"), "Shift");
        EXPECT_EQ(text(rt, cell("Pause", "Pad1") + "/Label"), "Start");
        EXPECT_EQ(text(rt, cell("Inventory", "Pad1") + "/Label"), "-");

        click(rt, cell("Interact", "Key1"));
        EXPECT_EQ(text(rt, cell("Interact", "Key1") + "/Label"), "...");
        EXPECT_EQ(text(rt, kPage + "/Note"), "Press a key for Use. Escape cancels, Delete empties it.");
        press(rt, "F");
        EXPECT_EQ(text(rt, cell("Interact", "Key1") + "/Label"), "F");
        EXPECT_EQ(rt.settings().getString("gloam.key1.Interact"), "F");

        // Escape ends the wait and nothing else: the page stays open, Pause keeps P.
        click(rt, cell("Pause", "Key1"));
        press(rt, "Escape");
        EXPECT_EQ(text(rt, cell("Pause", "Key1") + "/Label"), "P");
        EXPECT_TRUE(rt.scene()->findByPath(kPage)->activeInHierarchy()) << "Escape did not also close the page";
        EXPECT_EQ(rt.input().bindingCaptureState(), Input::BindingCapture::Idle);

        // Tab is the inventory's: it moves to Crouch, and the inventory gets Crouch's C.
        click(rt, cell("Crouch", "Key1"));
        press(rt, "Tab");
        EXPECT_EQ(text(rt, cell("Crouch", "Key1") + "/Label"), "Tab");
        EXPECT_EQ(text(rt, cell("Inventory", "Key1") + "/Label"), "C");
        EXPECT_EQ(text(rt, kPage + "/Note"), "Tab was on Inventory, which now has C.");

        // A controller cell waits for a controller button; a key does not fill it.
        click(rt, cell("Inventory", "Pad1"));
        press(rt, "G");
        EXPECT_EQ(rt.input().bindingCaptureState(), Input::BindingCapture::Waiting);
        devices.padButton(rt.input(), "y", true);
        frames(rt, 1);
        EXPECT_EQ(text(rt, cell("Inventory", "Pad1") + "/Label"), "Y");

        // With the page closed, a key does what it is bound to.
        click(rt, kPage + "/Back");
        frames(rt, 1);
        devices.key(rt.input(), "F", true);
        EXPECT_TRUE(rt.input().buttonHeld("Interact"));
        devices.key(rt.input(), "F", false);
    }
    Runtime rt({dir.string(), 1});
    const InputBindings& b = rt.input().bindings();
    EXPECT_EQ(b.binding(Action::Interact, Device::Key, 0), "F");
    EXPECT_EQ(b.binding(Action::Crouch, Device::Key, 0), "Tab");
    EXPECT_EQ(b.binding(Action::Inventory, Device::Key, 0), "C");
    EXPECT_EQ(b.binding(Action::Inventory, Device::Pad, 0), "y");
    openPage(rt);
    EXPECT_EQ(text(rt, cell("Interact", "Key1") + "/Label"), "F");
    click(rt, kPage + "/Reset");
    EXPECT_EQ(text(rt, cell("Interact", "Key1") + "/Label"), "E");
    EXPECT_EQ(rt.settings().getString("gloam.key1.Interact"), "E");
}

}  // namespace
}  // namespace gloam::test
