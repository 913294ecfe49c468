// Floor1 played in a real, shown window, with keys, fingers and window events arriving
// through SDL's event queue as a desktop sends them: the pointer captured in play and free
// in the cutscene and the pause, Enter dismissing the opening text, Escape pausing, the
// pause on a lost focus, a minimised window or the phone's background that only the player
// undoes, and the touch controls that come with a finger and go with a key. Every test
// skips where no display can be had (it runs under Xvfb through CTest).

#include "game/GameControll.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Under X11, SDL's session-bus connection (libdbus) keeps a buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace gloam::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Mesa's drivers lose a little memory each time they are unloaded; kept resident to the
// end, the leak checker sees it as reachable.
void keepLoadedLibrariesResident() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = 640;
        options.height = 360;
        options.vsync = false;
        options.sound = false;
        WindowFailure failure = WindowFailure::None;
        window = WindowBackend::create(options, &failure);
        if (!window) GTEST_SKIP() << "no display here";
        keepLoadedLibrariesResident();
        runtime.setBackend(window.get());
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadNow("Floor1", &errors)) << (errors.empty() ? "" : errors.front().text());
        game = runtime.scene()->findFirst<GameControll>();
        player = runtime.scene()->findFirst<PlayerController>(true);
        ASSERT_TRUE(game && player);
        // A mouse move first: the game plays by keyboard and mouse until a finger comes.
        push(motionEvent(4, 0));
        frames(2);
    }
    void TearDown() override { runtime.setBackend(nullptr); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event keyEvent(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return e;
    }
    static SDL_Event windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }
    static SDL_Event motionEvent(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 320;
        e.motion.y = 180;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    static SDL_Event fingerEvent(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // A key pressed in one frame and let go in the next.
    void press(SDL_Keycode key) {
        push(keyEvent(key, true));
        frames(1);
        push(keyEvent(key, false));
        frames(1);
    }
    void startPlaying() {
        press(SDLK_RETURN);
        seconds(1.2f);
        ASSERT_FALSE(player->locked) << "Enter dismissed the opening text";
    }
    // A click of the left button at the middle of an interface element, as the window
    // reports it (points, y down).
    void clickOn(const char* path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        const Vec2 at = o->getComponent<UIRect>()->screenRect().center();
        const int x = static_cast<int>(at.x), y = static_cast<int>(window->drawableSize().y - at.y);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
        for (Uint32 type : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
            SDL_Event b{};
            b.type = type;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            b.button.x = x;
            b.button.y = y;
            push(b);
            frames(1);
        }
    }
    std::string label(const std::string& path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        return o ? o->getComponent<TextLabel>()->text() : "(no " + path + ")";
    }
    bool captured() const { return window->pointerCaptured() && SDL_GetRelativeMouseMode() == SDL_TRUE; }
    bool shown(const char* path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        return o && o->activeInHierarchy();
    }

    Runtime runtime;
    std::unique_ptr<WindowBackend> window;
    GameControll* game = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(DesktopWindowTest, EnterEndsTheOpeningTextAndThePointerIsCapturedOnlyInPlay) {
    EXPECT_TRUE(shown("Panels/CutscenePanel"));
    EXPECT_FALSE(captured()) << "free in the opening text";
    startPlaying();
    frames(2);
    EXPECT_TRUE(captured()) << "captured in play";

    // The captured mouse turns the view; Escape pauses and frees it, Escape again resumes.
    const float yawBefore = player->transform().eulerAngles().y;
    push(motionEvent(60, 0));
    frames(2);
    EXPECT_NE(player->transform().eulerAngles().y, yawBefore) << "mouse look while captured";
    press(SDLK_ESCAPE);
    EXPECT_TRUE(game->pause);
    EXPECT_EQ(runtime.timeScale(), 0.0f);
    frames(1);
    EXPECT_FALSE(captured()) << "free in the pause";
    const float yawPaused = player->transform().eulerAngles().y;
    push(motionEvent(60, 0));
    frames(2);
    EXPECT_EQ(player->transform().eulerAngles().y, yawPaused) << "a free pointer turns nothing";
    press(SDLK_ESCAPE);
    EXPECT_FALSE(game->pause);
    frames(1);
    EXPECT_TRUE(captured());

    // Tab frees the pointer for the inventory and takes it back.
    press(SDLK_TAB);
    frames(1);
    EXPECT_FALSE(captured());
    EXPECT_TRUE(game->pointerFreed());
    press(SDLK_TAB);
    frames(1);
    EXPECT_TRUE(captured());
}

TEST_F(DesktopWindowTest, LeavingTheWindowPausesAndOnlyThePlayerResumes) {
    startPlaying();
    const struct {
        const char* name;
        SDL_Event leave, back;
    } cases[] = {
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
        {"sent to the background", SDL_Event{.type = SDL_APP_DIDENTERBACKGROUND},
         SDL_Event{.type = SDL_APP_DIDENTERFOREGROUND}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        push(keyEvent(SDLK_w, true));  // walking when it happens
        frames(2);
        push(c.leave);
        frames(1);
        EXPECT_TRUE(game->pause);
        EXPECT_EQ(runtime.timeScale(), 0.0f) << "the game's own pause";
        EXPECT_TRUE(shown("Panels/PausePanel"));
        EXPECT_FLOAT_EQ(runtime.input().axis("Vertical"), 0.0f) << "nothing stays held";
        push(c.back);
        seconds(1.0f);
        EXPECT_TRUE(game->pause) << "coming back does not resume";
        EXPECT_FALSE(captured());
        // A second loss while paused keeps the pause (no toggle).
        push(c.leave);
        frames(1);
        EXPECT_TRUE(game->pause);
        push(c.back);
        frames(1);
        push(keyEvent(SDLK_w, false));
        press(SDLK_ESCAPE);
        EXPECT_FALSE(game->pause) << "the player resumes";
        EXPECT_EQ(runtime.timeScale(), 1.0f);
    }
}

TEST_F(DesktopWindowTest, AFingerBringsTheTouchControlsAndAKeyPutsThemAway) {
    startPlaying();
    frames(1);
    EXPECT_FALSE(shown("Player/PlayerUI/Stick"));
    EXPECT_FALSE(shown("Player/PlayerUI/RunButton"));
    EXPECT_FALSE(shown("Player/PlayerUI/CrouchButton"));
    EXPECT_TRUE(shown("Player/PlayerUI/Crosshair"));
    EXPECT_TRUE(shown("Player/PlayerUI/StaminaBar")) << "the stamina bar is no touch control";
    EXPECT_FALSE(game->mobileTouchInput());
    EXPECT_TRUE(captured());

    push(fingerEvent(SDL_FINGERDOWN, 0.5f, 0.5f));
    frames(1);
    push(fingerEvent(SDL_FINGERUP, 0.5f, 0.5f));
    frames(1);
    EXPECT_TRUE(shown("Player/PlayerUI/Stick"));
    EXPECT_TRUE(shown("Player/PlayerUI/RunButton"));
    EXPECT_TRUE(shown("Player/PlayerUI/CrouchButton"));
    EXPECT_FALSE(shown("Player/PlayerUI/Crosshair"));
    EXPECT_TRUE(game->mobileTouchInput()) << "taps cast the interaction ray now";
    EXPECT_FALSE(captured()) << "a finger needs no captured mouse";

    press(SDLK_w);
    frames(1);
    EXPECT_FALSE(shown("Player/PlayerUI/Stick"));
    EXPECT_FALSE(game->mobileTouchInput());
    EXPECT_TRUE(captured());
}

TEST_F(DesktopWindowTest, TheControlsPageInThePauseTakesTheNextKeyAndEscapeStepsBackOnePageAtATime) {
    const std::string cells = "Panels/PausePanel/Controls/Panel/Rows/";
    startPlaying();
    press(SDLK_ESCAPE);
    ASSERT_TRUE(game->pause);
    clickOn("Panels/PausePanel/ControlsButton");
    ASSERT_TRUE(shown("Panels/PausePanel/Controls"));

    // Use is E; a click on its cell and F makes it F.
    clickOn((cells + "Interact/Key1").c_str());
    EXPECT_EQ(label(cells + "Interact/Key1/Label"), "...");
    press(SDLK_f);
    EXPECT_EQ(label(cells + "Interact/Key1/Label"), "F");
    EXPECT_EQ(runtime.input().bindings().binding(InputBindings::Action::Interact, InputBindings::Device::Key, 0), "F");

    // Escape while a cell waits cancels the wait only; the next closes the page; the next
    // resumes the game.
    clickOn((cells + "Pause/Key1").c_str());
    press(SDLK_ESCAPE);
    EXPECT_EQ(label(cells + "Pause/Key1/Label"), "P");
    EXPECT_TRUE(shown("Panels/PausePanel/Controls"));
    EXPECT_TRUE(game->pause);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(shown("Panels/PausePanel/Controls"));
    EXPECT_TRUE(game->pause) << "closing the page did not also resume";
    press(SDLK_ESCAPE);
    EXPECT_FALSE(game->pause);

    // In play F now uses, and E does not.
    push(keyEvent(SDLK_f, true));
    frames(1);
    EXPECT_TRUE(runtime.input().buttonHeld("Interact"));
    push(keyEvent(SDLK_f, false));
    push(keyEvent(SDLK_e, true));
    frames(1);
    EXPECT_FALSE(runtime.input().buttonHeld("Interact"));
    push(keyEvent(SDLK_e, false));
    frames(1);
}

}  // namespace
}  // namespace gloam::test
