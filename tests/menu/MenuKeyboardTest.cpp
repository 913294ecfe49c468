// The shipped main menu played with the keyboard or a game controller alone: the focus,
// Enter on a button, Escape on a window's back or close button.

#include "MenuTestSupport.h"

#include "platform/input/Input.h"
#include "platform/ui/UINavigation.h"

#include <cstdlib>

namespace gloam::test {
namespace {

class MenuKeyboardTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);  // the shipped menu
    }
    void press(const char* button) {
        runtime.input().tapButton(button);
        frames(1);
    }
    std::string focused() {
        SceneObject* f = UINavigation::of(scene())->focused();
        return f ? f->path() : "(none)";
    }
};

TEST_F(MenuKeyboardTest, EveryWindowOpensWithEnterAndClosesWithEscape) {
    load("MainMenu");
    frames(2);
    press("UI Down");
    EXPECT_EQ(focused(), "Menu/UI/Start/Play");
    press("Submit");
    EXPECT_TRUE(shown("Menu/UI/Setup"));
    EXPECT_FALSE(shown("Menu/UI/Start"));
    press("Cancel");
    EXPECT_TRUE(shown("Menu/UI/Start")) << "BACK";
    EXPECT_FALSE(shown("Menu/UI/Setup"));

    press("UI Down");
    press("UI Down");
    EXPECT_EQ(focused(), "Menu/UI/Start/Settings");
    press("Submit");
    EXPECT_TRUE(shown("Menu/UI/Settings"));
    // The clear-saves question: Escape keeps the saves.
    press("UI Down");
    for (int i = 0; i < 16 && focused() != "Menu/UI/Settings/Panel/ControlsButton"; ++i) press("UI Down");
    ASSERT_EQ(focused(), "Menu/UI/Settings/Panel/ControlsButton") << "the bottom row, below the rows of settings";
    press("UI Left");
    ASSERT_EQ(focused(), "Menu/UI/Settings/Panel/ClearSaves");
    press("Submit");
    EXPECT_TRUE(shown("Menu/UI/Settings/Panel/Confirm"));
    press("Cancel");
    EXPECT_FALSE(shown("Menu/UI/Settings/Panel/Confirm")) << "KEEP";
    EXPECT_TRUE(shown("Menu/UI/Settings"));
    press("Cancel");
    // CLOSE slides the panel out before it hides.
    for (int i = 0; i < 180 && shown("Menu/UI/Settings"); ++i) frames(1);
    EXPECT_FALSE(shown("Menu/UI/Settings")) << "CLOSE";
}

}  // namespace
}  // namespace gloam::test
