// TRY AGAIN on the shipped Floor1's game-over and win panels: the same level with the same
// monster group and difficulty, through the loading scene, and the XP of each game credited
// exactly once, whether the retried game ends in the menu or is retried again.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "platform/input/Input.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UINavigation.h"
#include "platform/ui/UIRect.h"

#include <string>
#include <vector>

namespace gloam::test {
namespace {

class TryAgainOnFloor1 : public ::testing::Test {
protected:
    // The road from the menu: the choice is in the store and the loading scene loads it.
    void startFromTheLoadingScene(int enemyMode, int difficulty) {
        SettingsStore& store = runtime.settings();
        store.setInt(kEnemyMode, enemyMode);
        store.setString(kGameLevel, "Floor1");
        store.setInt(kGameDifficulty, difficulty);
        ASSERT_TRUE(runtime.scenes().loadNow("Loading"));
        ASSERT_TRUE(runUntilNewScene("Floor1"));
    }
    // Steps until a scene of that name replaces the one running now; `passed` names every
    // scene that ran on the way, that one last.
    bool runUntilNewScene(const std::string& name) {
        passed.clear();
        const Scene* from = runtime.scene();
        bool left = false;
        for (int i = 0; i < 900; ++i) {
            runtime.step(GameLevel::kFrame);
            const Scene* now = runtime.scene();
            // Compared only until the first change: a later scene may be built where this one was.
            left = left || now != from;
            if (!left) continue;
            if (passed.empty() || passed.back() != now->name()) passed.push_back(now->name());
            if (now->name() == name) return true;
        }
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(GameLevel::kFrame);
    }
    GameControll& game() { return *runtime.scene()->findFirst<GameControll>(); }
    SceneObject& object(const std::string& path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Vec2 centreOf(const std::string& path) { return object(path).getComponent<UIRect>()->screenRect().center(); }
    // Plays until the player is free, then ends the game with `pictures` read, lost or won.
    void endTheGame(int pictures, bool won) {
        frames(1);
        game().SkipCutscene();
        frames(70);
        for (int i = 0; i < pictures; ++i) game().AddPaperPicture();
        if (won) {
            game().GameWin();
        } else {
            // What the death presentation does before the panel: the player is caught.
            game().player->CatchPlayer(1);
            game().GameOver();
        }
        frames(2);
    }
    void click(Vec2 at) {
        Input& in = runtime.input();
        in.setMousePosition(at);
        in.setMouseButton(0, true);
        frames(1);
        in.setMouseButton(0, false);
    }
    void tap(Vec2 at) {
        runtime.input().touchDown(0, at);
        frames(1);
        runtime.input().touchUp(0, at);
    }
    void press(const char* button) {
        runtime.input().tapButton(button);
        frames(1);
    }
    std::vector<std::string> chosenMonsters() {
        std::vector<std::string> names;
        for (const Ref<Enemy>& e : game().enemy) names.push_back(e->sceneObject().name());
        return names;
    }

    Runtime runtime;
    std::vector<std::string> passed;
};

TEST_F(TryAgainOnFloor1, ARetryPlaysTheSameGameAgainAndEachGameIsCreditedOnce) {
    runtime.settings().setInt(kXP, 1000);
    startFromTheLoadingScene(1, 2);  // two monsters, hard: XP x2
    ASSERT_EQ(chosenMonsters(), (std::vector<std::string>{"Monster1", "Monster2"}));
    const float hardSight = game().m_difficultyModes[2].m_enemySeeDistance;
    ASSERT_EQ(game().enemy[0]->seeDistance, hardSight);

    // Lost with 3 pictures, and TRY AGAIN clicked.
    endTheGame(3, false);
    ASSERT_TRUE(object("Panels/GameOverPanel").activeInHierarchy());
    click(centreOf("Panels/GameOverPanel/TryAgainButton"));
    ASSERT_TRUE(runUntilNewScene("Floor1"));
    EXPECT_EQ(passed, (std::vector<std::string>{"Loading", "Floor1"})) << "through the loading scene";
    SettingsStore& store = runtime.settings();
    EXPECT_EQ(store.getInt(kXP), 1000 + 3 * 100 * 2) << "the lost game, once";
    EXPECT_EQ(store.getInt(kReturnFromGame), 0) << "nothing is left for the menu to credit";
    EXPECT_EQ(store.getInt(kEnemyMode), 1);
    EXPECT_EQ(store.getInt(kGameDifficulty), 2);
    EXPECT_EQ(chosenMonsters(), (std::vector<std::string>{"Monster1", "Monster2"})) << "the same group";
    EXPECT_EQ(game().enemy[0]->seeDistance, hardSight) << "the same difficulty";
    EXPECT_EQ(game().m_currenPicturestCount, 0) << "a new game";
    EXPECT_TRUE(game().player->locked) << "it opens with its opening text";

    // The second game is won with 1 picture and left from the win panel's MAIN MENU.
    endTheGame(1, true);
    click(centreOf("Panels/GameWinPanel/MenuButton"));
    ASSERT_TRUE(runUntilNewScene("MainMenu"));
    EXPECT_EQ(store.getInt(kXP), 1600 + 1 * 250 * 2) << "the won game, once, by the menu";
    EXPECT_EQ(object("Menu/UI/Result/Panel/PlusXP").getComponent<TextLabel>()->text(), "+ 500");
}

// Each panel's TRY AGAIN pays as its MAIN MENU does; it answers a finger, and the keyboard
// (Enter focuses the panel's first button, TRY AGAIN, and Enter again presses it).
TEST_F(TryAgainOnFloor1, BothPanelsRetryByTouchAndByKeyboard) {
    const struct {
        bool won;
        bool byKeyboard;
        int xp;  // 2 pictures at easy (x1): 100 each when lost, 250 when won
    } cases[] = {{false, false, 200}, {true, true, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.won ? "won" : "lost") << (c.byKeyboard ? ", keyboard" : ", touch"));
        runtime.settings().deleteAll();
        startFromTheLoadingScene(0, 0);
        endTheGame(2, c.won);
        const std::string panel = c.won ? "Panels/GameWinPanel" : "Panels/GameOverPanel";
        ASSERT_TRUE(object(panel).activeInHierarchy());
        if (c.byKeyboard) {
            press("Submit");
            SceneObject* focused = UINavigation::of(*runtime.scene())->focused();
            EXPECT_EQ(focused ? focused->path() : "(none)", panel + "/TryAgainButton");
            runtime.input().tapButton("Submit");
        } else {
            tap(centreOf(panel + "/TryAgainButton"));
        }
        ASSERT_TRUE(runUntilNewScene("Floor1"));
        EXPECT_EQ(passed.front(), "Loading");
        EXPECT_EQ(runtime.settings().getInt(kXP), c.xp);
    }
}

TEST_F(TryAgainOnFloor1, TheGameIsLeftOnceAndOtherTypesStay) {
    startFromTheLoadingScene(0, 0);
    endTheGame(4, true);
    SettingsStore& store = runtime.settings();
    for (int type : {-1, 3}) game().TryAgain(type);
    frames(1);
    EXPECT_EQ(runtime.scene()->name(), "Floor1");
    EXPECT_FALSE(store.hasKey(kXP));

    // Pressed twice, then MAIN MENU and the other TRY AGAIN, all before the scene is left:
    // the first retry alone counts.
    game().TryAgain(2);
    game().TryAgain(2);
    game().MainMenuExit(2);
    game().TryAgain(1);
    ASSERT_TRUE(runUntilNewScene("Floor1"));
    EXPECT_EQ(passed.front(), "Loading");
    EXPECT_EQ(store.getInt(kXP), 4 * 250);
    EXPECT_FALSE(store.hasKey(kReturnFromGame));

    // Type 0 pays nothing but plays again.
    endTheGame(1, false);
    game().TryAgain(0);
    ASSERT_TRUE(runUntilNewScene("Floor1"));
    EXPECT_EQ(store.getInt(kXP), 4 * 250);
}

}  // namespace
}  // namespace gloam::test
