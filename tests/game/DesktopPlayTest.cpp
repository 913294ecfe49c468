// Floor1 on a desktop, headless: the run's input mode decides the touch input and which
// controls are shown, the pointer is captured exactly while the player plays, leaving the
// window pauses, and a catch takes the HUD away from the close-up.

#include "GameTestSupport.h"

#include "platform/input/Input.h"

namespace gloam::test {
namespace {

class DesktopPlay : public ::testing::Test {
protected:
    void SetUp() override { load(); }
    void load() {
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadNow("Floor1", &errors)) << (errors.empty() ? "" : errors.front().text());
        scene = runtime.scene();
        game = scene->findFirst<GameControll>();
        player = scene->findFirst<PlayerController>(true);
        ASSERT_TRUE(game && player);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(GameLevel::kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / GameLevel::kFrame))); }
    void startPlaying() {
        game->SkipCutscene();
        seconds(1.1f);
        ASSERT_FALSE(player->locked);
    }
    void press(const char* button) {
        input().tapButton(button);
        frames(1);
    }
    bool shown(const char* path) {
        SceneObject* o = scene->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    Input& input() { return runtime.input(); }

    Runtime runtime;
    Scene* scene = nullptr;
    GameControll* game = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(DesktopPlay, TheInputModeDecidesTouchInputAndTheControlsShown) {
    // Floor1 authors m_mobileTouchInput: true; on a desktop the run says otherwise.
    EXPECT_FALSE(game->m_mobileTouchInput);
    EXPECT_FALSE(shown("Player/PlayerUI/Stick"));
    EXPECT_TRUE(shown("Player/PlayerUI/Crosshair"));
    const struct {
        InputMode mode;
        bool touch;
    } steps[] = {{InputMode::Touch, true}, {InputMode::Desktop, false}, {InputMode::Touch, true}};
    for (const auto& s : steps) {
        input().useMode(s.mode);
        EXPECT_EQ(game->mobileTouchInput(), s.touch) << "already in the frame of the change";
        frames(1);
        EXPECT_EQ(game->m_mobileTouchInput, s.touch);
        for (const char* control : {"Player/PlayerUI/Stick", "Player/PlayerUI/RunButton", "Player/PlayerUI/CrouchButton"})
            EXPECT_EQ(shown(control), s.touch) << control;
        EXPECT_EQ(shown("Player/PlayerUI/Crosshair"), !s.touch);
        EXPECT_TRUE(shown("Player/PlayerUI/StaminaBar"));
    }

    // --touch pins the mode: keys and the mouse leave the controls up.
    input().pinMode(InputMode::Touch);
    input().useMode(InputMode::Desktop);
    frames(1);
    EXPECT_TRUE(game->mobileTouchInput());
    EXPECT_TRUE(shown("Player/PlayerUI/Stick"));
}

TEST_F(DesktopPlay, ThePointerIsCapturedExactlyWhileThePlayerPlays) {
    EXPECT_FALSE(input().cursorLocked()) << "the opening text";
    startPlaying();
    EXPECT_TRUE(input().cursorLocked()) << "play";
    press("Pause");
    EXPECT_FALSE(input().cursorLocked()) << "the pause";
    press("Inventory");
    EXPECT_FALSE(game->pointerFreed()) << "Tab means nothing outside play";
    press("Pause");
    EXPECT_TRUE(input().cursorLocked());

    press("Inventory");
    EXPECT_TRUE(game->pointerFreed());
    EXPECT_FALSE(input().cursorLocked()) << "freed for the inventory";
    press("Inventory");
    EXPECT_TRUE(input().cursorLocked());
    press("Inventory");
    press("Pause");
    press("Pause");
    EXPECT_TRUE(input().cursorLocked()) << "a pause ends the freed pointer";

    // Anything else that locks the player (a camera or monster-eyes view) frees it too.
    player->locked = true;
    frames(1);
    EXPECT_FALSE(input().cursorLocked());
}

TEST_F(DesktopPlay, LeavingTheWindowPausesAndNeverResumes) {
    startPlaying();
    const struct {
        const char* name;
        bool pressPauseToo;
    } cases[] = {{"focus lost", false}, {"focus lost in the frame Escape went down", true}};
    for (const auto& c : cases) {
        input().loseFocus();
        if (c.pressPauseToo) input().tapButton("Pause");
        frames(1);
        EXPECT_TRUE(game->pause) << c.name;
        EXPECT_EQ(runtime.timeScale(), 0.0f) << c.name;
        input().loseFocus();
        frames(1);
        EXPECT_TRUE(game->pause) << c.name << ": a second loss is no resume";
        press("Pause");
        EXPECT_FALSE(game->pause) << c.name << ": the player resumes";
    }
    // Once the game is over, leaving pauses nothing (as Escape does nothing).
    game->GameWin();
    input().loseFocus();
    frames(1);
    EXPECT_FALSE(game->pause);
}

TEST_F(DesktopPlay, ACatchHidesTheHUDButNotTheGameOverPanel) {
    startPlaying();
    ASSERT_TRUE(shown("GameUI"));
    ASSERT_TRUE(shown("Player/PlayerUI"));
    // What the monster does at a catch: lock and mark the player, start the presentation.
    player->markCaught();
    player->locked = true;
    scene->findByPath("Deaths/DeathMonster1")->setActive(true);
    frames(2);
    EXPECT_FALSE(shown("GameUI")) << "counters, tip line and pause button";
    EXPECT_FALSE(shown("Player/PlayerUI")) << "the on-screen controls";
    EXPECT_FALSE(input().cursorLocked());
    seconds(4.0f);
    EXPECT_TRUE(shown("Panels/GameOverPanel"));
    EXPECT_FALSE(shown("GameUI"));
    EXPECT_FALSE(shown("Player/PlayerUI")) << "leaving a view at the catch does not bring it back";
}

}  // namespace
}  // namespace gloam::test
