#include "MenuTestSupport.h"

#include "game/Prefs.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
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
        setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    }
};

TEST_F(ShippedScenesTest, TheStartSceneReachesTheMenuOnItsOwn) {
    load("Start");
    std::vector<std::string> road{sceneName()};
    for (int i = 0; i < 30 && sceneName() != "MainMenu"; ++i) {
        frames(1);
        if (sceneName() != road.back()) road.push_back(sceneName());
    }
    EXPECT_EQ(road, (std::vector<std::string>{"Start", "PreMenu", "MainMenu"}));
    EXPECT_EQ(text("Menu/UI/Balance"), "0 XP");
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
                runtime.input().setScreenSize(screen);
                load(menuScene);
                for (const char* w : windows) object(std::string("Menu/UI/") + w).setActive(w == std::string(window));
                frames(1);

                std::vector<SceneObject*> widgets;
                scene().visit([&](SceneObject& o) {
                    if (o.activeInHierarchy() && o.getComponent<UIRect>() &&
                        (o.getComponent<TextLabel>() || o.getComponent<Button>() || o.getComponent<Slider>()))
                        widgets.push_back(&o);
                });
                ASSERT_GT(widgets.size(), 3u);
                for (SceneObject* w : widgets) {
                    const ScreenRect r = w->getComponent<UIRect>()->screenRect();
                    EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max().x <= screen.x + 0.5f &&
                                r.max().y <= screen.y + 0.5f)
                        << w->path() << " leaves the screen";
                }
                for (size_t i = 0; i < widgets.size(); ++i)
                    for (size_t j = i + 1; j < widgets.size(); ++j) {
                        Transform& a = widgets[i]->transform();
                        Transform& b = widgets[j]->transform();
                        if (a.isChildOf(&b) || b.isChildOf(&a)) continue;
                        const ScreenRect ra = widgets[i]->getComponent<UIRect>()->screenRect();
                        const ScreenRect rb = widgets[j]->getComponent<UIRect>()->screenRect();
                        const bool apart = ra.max().x <= rb.min.x + 0.5f || rb.max().x <= ra.min.x + 0.5f ||
                                           ra.max().y <= rb.min.y + 0.5f || rb.max().y <= ra.min.y + 0.5f;
                        EXPECT_TRUE(apart) << widgets[i]->path() << " overlaps " << widgets[j]->path();
                    }
            }
        }
    }
}

}  // namespace
}  // namespace gloam::test
