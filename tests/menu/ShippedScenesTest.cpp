/*
 * Loads the real menu scenes from the source tree's assets and checks them as a player would meet
 * them: the walk from the first scene to the menu, the layout of its windows, and its timed
 * presentation. The tests drive the fixture's runtime by frames or by seconds and then read the
 * state of objects found by path. Asset lookup goes through an environment variable, so it has to
 * be set before a test loads a scene. The object paths and timings checked here are a contract
 * with the scene files: renaming an object or retiming a clip there means changing it here too.
 */
#include "MenuTestSupport.h"

#include "game/Prefs.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

#include <fmt/format.h>

#include <cstdlib>

namespace gloam::test {
namespace {

// The game's own scenes, as the application ships them.
class ShippedScenesTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The last argument makes setenv overwrite a value already in the environment, so a
        // developer's own setting cannot redirect the tests to other assets.
        setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    }
};

TEST_F(ShippedScenesTest, TheStartSceneReachesTheMenuOnItsOwn) {
    load("Start");
    std::vector<std::string> road{sceneName()};
    // The limit of 30 frames turns a road that never arrives into a failed comparison below
    // instead of an endless loop.
    for (int i = 0; i < 30 && sceneName() != "MainMenu"; ++i) {
        frames(1);
        // Only changes of name are recorded, so a scene that stays for several frames appears
        // once.
        if (sceneName() != road.back()) road.push_back(sceneName());
    }
    EXPECT_EQ(road, (std::vector<std::string>{"Start", "PreMenu", "MainMenu"}));
    EXPECT_EQ(text("Menu/UI/Balance"), "0 XP");
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store().getInt(kLevelLocation, -1), 0);
}

// Every text, button and slider of each menu window lies on the screen and clear of the
// others, on a 16:9 and a 19.5:9 phone.
TEST_F(ShippedScenesTest, TheMenuWindowsFitTheScreenWithoutOverlaps) {
    const char* windows[] = {"Start", "Setup", "Settings", "Result"};
    const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}};
    for (const char* menuScene : {"MainMenu", "ESMainMenu"}) {
        for (Vec2 screen : screens) {
            for (const char* window : windows) {
                SCOPED_TRACE(fmt::format("{} at {}x{}, window {}", menuScene, screen.x, screen.y, window));
                // The size is set before the load, so the scene never runs a frame at the previous
                // case's size.
                runtime.input().setScreenSize(screen);
                load(menuScene);
                // Comparing through std::string compares the text; two const char pointers would
                // be compared by address. Just the window under test stays active.
                for (const char* w : windows) object(std::string("Menu/UI/") + w).setActive(w == std::string(window));
                frames(1);

                std::vector<SceneObject*> widgets;
                scene().visit([&](SceneObject& o) {
                    if (o.activeInHierarchy() && o.getComponent<UIRect>() &&
                        (o.getComponent<TextLabel>() || o.getComponent<Button>() || o.getComponent<Slider>()))
                        widgets.push_back(&o);
                });
                // Without this floor, a window whose widgets were not found would pass both checks
                // below with nothing to compare.
                ASSERT_GT(widgets.size(), 3u);
                for (SceneObject* w : widgets) {
                    const ScreenRect r = w->getComponent<UIRect>()->screenRect();
                    // Half a pixel of slack on each side absorbs rounding in the layout.
                    EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max().x <= screen.x + 0.5f &&
                                r.max().y <= screen.y + 0.5f)
                        << w->path() << " leaves the screen";
                }
                for (size_t i = 0; i < widgets.size(); ++i)
                    for (size_t j = i + 1; j < widgets.size(); ++j) {
                        Transform& a = widgets[i]->transform();
                        Transform& b = widgets[j]->transform();
                        // A label inside its button overlaps it by design, so pairs where one is
                        // nested in the other are skipped.
                        if (a.isChildOf(&b) || b.isChildOf(&a)) continue;
                        const ScreenRect ra = widgets[i]->getComponent<UIRect>()->screenRect();
                        const ScreenRect rb = widgets[j]->getComponent<UIRect>()->screenRect();
                        // Two rectangles are clear of each other when a gap exists on at least one
                        // axis. With the slack, one ending at x = 100.4 and another starting at x
                        // = 100 still count as apart.
                        const bool apart = ra.max().x <= rb.min.x + 0.5f || rb.max().x <= ra.min.x + 0.5f ||
                                           ra.max().y <= rb.min.y + 0.5f || rb.max().y <= ra.min.y + 0.5f;
                        EXPECT_TRUE(apart) << widgets[i]->path() << " overlaps " << widgets[j]->path();
                    }
            }
        }
    }
}

// The menu's presentation as the shipped template wires it: the sting and the veil, the
// title window fading in, the music after the sting, the lamps, a picture in flight, and
// the settings panel sliding in, out and in again.
TEST_F(ShippedScenesTest, TheMenuPresentationPlaysInTheShippedMenu) {
    load("MainMenu");
    auto emitter = [&](const std::string& path) -> SoundEmitter& { return *object(path).getComponent<SoundEmitter>(); };
    auto alpha = [&](const std::string& path) { return object(path).getComponent<TextLabel>()->color.a; };
    frames(1);
    EXPECT_TRUE(emitter("Menu/Presentation/SplashSound").isPlaying());
    EXPECT_FALSE(emitter("Menu/Presentation/Music").enabled());
    EXPECT_TRUE(object("Menu/UI/Splash").getComponent<Image>()->enabled());
    EXPECT_EQ(alpha("Menu/UI/Start/Title"), 0.0f) << "the title waits for its fade-in";
    EXPECT_TRUE(object("Menu/Backdrop/FlickerLamp").activeSelf());
    EXPECT_TRUE(emitter("Menu/Backdrop/LampBuzz").isPlaying());

    // The runs add up: the checks fall at about 4, 7, 9 and 17 seconds after the load, so a longer
    // fade or sting in the scene shifts what holds at each.
    run(4.0f);
    EXPECT_EQ(alpha("Menu/UI/Start/Title"), 1.0f);
    EXPECT_EQ(object("Menu/UI/Start/Quit/Label").getComponent<TextLabel>()->color.a, 1.0f);
    EXPECT_EQ(object("Menu/UI/Start/Quit").getComponent<UIRect>()->anchoredPosition(), Vec2(0, -212))
        << "the buttons rise back to their places";
    run(3.0f);
    EXPECT_FALSE(emitter("Menu/Presentation/SplashSound").isPlaying());
    EXPECT_TRUE(emitter("Menu/Presentation/Music").isPlaying());
    run(2.0f);
    EXPECT_FALSE(object("Menu/UI/Splash").getComponent<Image>()->enabled());
    run(8.0f);
    for (const char* lamp : {"Lamp2", "Lamp3", "Lamp4"})
        EXPECT_TRUE(object(std::string("Menu/Backdrop/WallLamps/") + lamp).activeSelf()) << lamp;
    // Each comparison adds 1 for a lane whose clip has advanced past its start, giving the number
    // of lanes that have begun.
    int flying = 0;
    for (const char* lane : {"Lane1", "Lane2", "Lane3"})
        flying += object(std::string("Menu/Backdrop/Pictures/") + lane).getComponent<ClipAnimator>()->time("MenuPictureFly") > 0;
    EXPECT_GE(flying, 2) << "pictures have flown one after another";

    SceneObject& settings = object("Menu/UI/Settings");
    UIRect& panel = *object("Menu/UI/Settings/Panel").getComponent<UIRect>();
    // The second round shows that closing leaves the panel ready to slide in from below again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        object("Menu/UI/Start/Settings").getComponent<Button>()->Click();
        frames(3);
        EXPECT_LT(panel.anchoredPosition().y, -100.0f) << "rising from below";
        run(0.5f);
        EXPECT_TRUE(settings.activeSelf());
        EXPECT_EQ(panel.anchoredPosition(), Vec2(0, 0));
        object("Menu/UI/Settings/Panel/Close").getComponent<Button>()->Click();
        frames(3);
        // The window must stay active until the slide ends; switching it off on the click would
        // cut the animation short.
        EXPECT_TRUE(settings.activeSelf()) << "still sliding out";
        run(0.5f);
        EXPECT_FALSE(settings.activeSelf());
    }
}

}  // namespace
}  // namespace gloam::test
