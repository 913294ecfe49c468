/*
 * Follows the scene changes of the game from the stored preferences that choose them to the scene
 * that ends up loaded. Most tests run a table of cases through the fixture's single runtime: fill
 * the settings store, load a scene, step frames and compare the scene's name. Store, time scale
 * and log outlast a scene change, so a case sets or clears what it depends on before it loads. The
 * last test chains the steps into one game, from the menu to a level and back.
 */
#include "MenuTestSupport.h"

#include "game/Prefs.h"
#include "menu/LoadLevel.h"
#include "menu/SceneLoader.h"
#include "menu/TriggerEvents.h"
#include "platform/core/Log.h"
#include "platform/scene/EventList.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

#include <functional>
#include <optional>

namespace gloam::test {
namespace {

class SceneFlowTest : public MenuTest {
protected:
    // Frames until the scene is no longer `name` (at most `limit`); the frames it took.
    int framesUntilLeaving(const std::string& name, int limit = 10) {
        // Returns 0 when another scene is already current, and limit when the scene never changes,
        // so callers check the scene's name afterwards.
        int n = 0;
        while (sceneName() == name && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    void call(const char* path, const char* type, const char* operation) {
        // A failed call is reported here, but ASSERT leaves only this helper and the test goes on.
        ASSERT_TRUE(invokeByName(object(path), type, operation, nullptr));
    }
};

TEST_F(SceneFlowTest, SceneLoaderLoadsGameLevelOrFromTheStartSceneTheMenu) {
    struct Case {
        const char* name;
        const char* scene;
        std::optional<std::string> gameLevel;
        float timeScale;
        const char* reached;
    };
    // An empty gameLevel leaves the key out of the store. The two cases that reach "Loading"
    // expect the loader to stay where it is.
    const Case cases[] = {
        {"a level", "Loading", "Floor1", 1, "Floor1"},
        {"back to the menu", "Loading", "Menu", 1, "Menu"},
        {"left from a paused game", "Loading", "Menu", 0, "Menu"},
        {"no GameLevel", "Loading", {}, 1, "Loading"},
        {"not a scene", "Loading", "NoSuchLevel", 1, "Loading"},
        {"the start scene ignores GameLevel", "Start", "Floor1", 1, "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, "no GameLevel" would still find the "Menu" stored by the case before it.
        store().deleteAll();
        if (c.gameLevel) store().setString(kGameLevel, *c.gameLevel);
        // Set for each case, so the 0 of the paused game does not carry over. That case shows that
        // loading goes on while scaled time stands still.
        runtime.setTimeScale(c.timeScale);
        load(c.scene);
        frames(10);
        EXPECT_EQ(sceneName(), c.reached);
    }
    // The log is cleared only in SetUp, so the line written by the fifth case can still be found
    // after the loop.
    EXPECT_TRUE(logged("no scene named 'NoSuchLevel'"));
}

TEST_F(SceneFlowTest, TheLoadingBarShowsProgressOverPointNineEveryFrame) {
    store().setString(kGameLevel, "Floor1");
    load("Loading");
    // No frame has run yet, so the name was picked during the load itself.
    EXPECT_EQ(scene().findFirst<SceneLoader>()->sceneName, "Floor1") << "picked when the loader loads";
    // The bar goes away with the Loading scene, and the frame that switches scenes is still
    // followed by a read, so the reference is tested before each use.
    Ref<Image> bar(object("Bar").getComponent<Image>());
    std::vector<float> fills;
    while (sceneName() == "Loading" && fills.size() < 10) {
        frames(1);
        if (bar) fills.push_back(bar->fillAmount());
    }
    EXPECT_EQ(sceneName(), "Floor1");
    // The scene manager reports 0 when the load starts and 0.5 once the file is read.
    ASSERT_GE(fills.size(), 2u);
    // The fill is progress divided by 0.9: 0 / 0.9 = 0, then 0.5 / 0.9, about 0.556.
    EXPECT_FLOAT_EQ(fills[0], 0.0f);
    EXPECT_FLOAT_EQ(fills[1], 0.5f / 0.9f);
}

TEST_F(SceneFlowTest, LoadLevelWaitsFourSecondsThenTakesTheStoredBranch) {
    const char* kScene = R"(objects:
  - name: Loader
    components:
      - LoadLevel: {_level1: Floor1, _level2: Level1, _level3: MainMenu}
)";
    struct Case {
        const char* name;
        std::function<void()> before;
        int prefs;
        const char* reached;  // nullptr: nothing is loaded
    };
    // In the third case the value 1 is not written by the test: one frame of a scene with
    // LevelLocationPrefs leaves it in the store. The last case stores a value that has no branch.
    const Case cases[] = {
        {"nothing stored", [] {}, 0, "Floor1"},
        {"branch 0", [this] { store().setInt(kLevelLocation, 0); }, 0, "Floor1"},
        {"after a scene with LevelLocationPrefs",
         [this] {
             loadText("objects: [{name: Marker, components: [LevelLocationPrefs]}]", "Marker");
             frames(1);
         },
         1, "Level1"},
        {"another value", [this] { store().setInt(kLevelLocation, 2); }, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        // Must come before the Loader scene is loaded, since it may load a scene of its own and
        // since Prefs is compared after Loader's first frame.
        c.before();
        loadText(kScene, "Loader");
        frames(1);
        EXPECT_EQ(scene().findFirst<LoadLevel>()->Prefs, c.prefs);
        // Lines of earlier cases are still in the log, so only the increase counts: one for a
        // known branch, none for the value 2.
        const int lines = log::countOf("ESPERANDOOO");
        call("Loader", "LoadLevel", "LoadLevelstring");
        EXPECT_EQ(log::countOf("ESPERANDOOO"), lines + (c.reached ? 1 : 0));
        // Looks on both sides of the 4 s wait, at 3.9 s and 4.1 s after the call; the 0.2 s
        // between them also leaves room for the load.
        run(3.9f);
        EXPECT_EQ(sceneName(), "Loader");
        run(0.2f);
        EXPECT_EQ(sceneName(), c.reached ? c.reached : "Loader");
    }
}

TEST_F(SceneFlowTest, PreMenuLoadWritesZeroOnlyOverZeroAndLoadsMainMenu) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int after;
    };
    const Case cases[] = {{"nothing stored", {}, 0}, {"zero", 0, 0}, {"the second branch stays", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        if (c.stored) store().setInt(kLevelLocation, *c.stored);
        loadText("objects: [{name: Pre, components: [PreMenuLoad]}]", "Pre");
        frames(1);
        // Tells a stored 0 from a missing key, which the value alone might not show.
        EXPECT_TRUE(store().hasKey(kLevelLocation));
        EXPECT_EQ(store().getInt(kLevelLocation), c.after);
        EXPECT_EQ(sceneName(), "MainMenu");
    }
}

TEST_F(SceneFlowTest, DeletePrefsClearsTheStoreBeforeItsFirstFrame) {
    // The store of a new fixture is empty, so these three keys are all that the count below can
    // find.
    store().setInt(kLevelLocation, 1);
    store().setInt(kXP, 900);
    store().setString(kGameLevel, "Floor1");
    loadText("objects: [{name: Wipe, components: [DeletePrefs]}]", "Wipe");
    EXPECT_EQ(store().entries().size(), 3u) << "nothing is cleared when the scene loads";
    frames(1);
    EXPECT_TRUE(store().entries().empty());
}

TEST_F(SceneFlowTest, TimedLoadersCountScaledSecondsFromTheirFirstFrame) {
    struct Case {
        const char* name;
        const char* component;
        float seconds;
        const char* reached;
    };
    // The components are YAML fragments placed inside a list, so one with fields is written as
    // "Name: {field: value}".
    const Case cases[] = {
        {"the splash", "SplashToMenu", 5, "Floor1"},
        {"the power level's intro", "LoadLevel1", 22, "Level1"},
        {"a reload", "ReloadLevel: {Nivel: Floor1}", 5, "Floor1"},
        {"a scene that forwards at once", "GoToScene: {Escena: ENMainMenu}", 0, "ENMainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed the scale. The pause below is set before the first
        // frame, so the wait begins with time stopped.
        runtime.setTimeScale(1);
        loadText(std::string("objects: [{name: Waiting, components: [") + c.component + "]}]", "Waiting");
        if (c.seconds > 0) {
            // A paused game holds the wait.
            runtime.setTimeScale(0);
            // Longer than the wait itself, 6 s for a 5 s timer, so a timer that counted real time
            // would have fired by now.
            run(c.seconds + 1);
            EXPECT_EQ(sceneName(), "Waiting");
            runtime.setTimeScale(1);
            // The paused seconds must not count: a 5 s timer is still waiting after 4.9 scaled
            // seconds and has moved on by 5.1.
            run(c.seconds - 0.1f);
            EXPECT_EQ(sceneName(), "Waiting");
        }
        // An asynchronous load takes a few frames more.
        run(0.2f);
        EXPECT_EQ(sceneName(), c.reached);
    }
}

TEST_F(SceneFlowTest, TheLanguageButtonsStoreTheChoiceAndLoadThatMenu) {
    struct Case {
        const char* operation;
        int language;
        const char* menu;
    };
    for (const Case& c : {Case{"LEnglish", 1, "ENMainMenu"}, Case{"LEspanol", 2, "ESMainMenu"}}) {
        SCOPED_TRACE(c.operation);
        loadText("objects: [{name: Screen, components: [Language1]}]", "Language");
        call("Screen", "Language1", c.operation);
        // Checked before any frame runs, so the choice is stored by the call itself and is there
        // before the next menu comes up.
        EXPECT_EQ(store().getInt(kLanguage), c.language);
        frames(1);
        EXPECT_EQ(sceneName(), c.menu);
    }
}

TEST_F(SceneFlowTest, TheQuitButtonsAskTheRunTimeToQuit) {
    struct Case {
        const char* scene;
        const char* text;  // nullptr: the fixture of that name
        const char* type;
        const char* operation;
    };
    const Case cases[] = {
        {"Menu", nullptr, "MainMenu", "QuitGame"},
        {"Buttons", "objects: [{name: Buttons, components: [MenuButtons]}]", "MenuButtons", "ExitGame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A runtime for each case, so a quit asked for by the first button cannot pass for the
        // second.
        Runtime fresh;
        ASSERT_TRUE(c.text ? fresh.scenes().loadFromText(c.text, c.scene) : fresh.scenes().loadNow(c.scene));
        ASSERT_FALSE(fresh.quitRequested());
        // The scene's name doubles as the path of its root object, so the two must match in each
        // row of the table.
        ASSERT_TRUE(invokeByName(*fresh.scene()->findByPath(c.scene), c.type, c.operation, nullptr));
        EXPECT_TRUE(fresh.quitRequested());
    }
}

TEST_F(SceneFlowTest, TriggerEventsFiresOnceForThePlayerAndReplaysTheSaveEventAfterwards) {
    // The volume is 2 wide around z = 5 and so spans z 4 to 6. The player at z = 0 and the crate
    // at z = -5 both start outside it.
    loadText(R"(objects:
  - name: Tally
    components: [EventTally]
  - name: Volume
    position: [0, 1, 5]
    components:
      - BoxCollider: {size: [2, 2, 2], isTrigger: true}
      - TriggerEvents:
          interactEvent: [{target: Tally, component: EventTally, call: Interact}]
          OnSaveEvent: [{target: Tally, component: EventTally, call: Save}]
  - name: Player
    tag: Player
    position: [0, 1, 0]
    components: [CharacterMover]
  - name: Crate
    position: [0, 1, -5]
    components: [CharacterMover]
)",
             "Trigger");
    auto& tally = *scene().findFirst<EventTally>();
    Transform& player = object("Player").transform();
    frames(1);

    call("Volume", "TriggerEvents", "LoadState");
    EXPECT_EQ(tally.saves, 0) << "nothing to replay before the first entry";

    // The crate has the same CharacterMover as the player but no Player tag, so the tag is what
    // tells them apart.
    object("Crate").transform().setPosition({0, 1, 5});
    frames(2);
    EXPECT_EQ(tally.interacts, 0) << "only the player sets it off";
    object("Crate").transform().setPosition({0, 1, -5});

    // The player leaves between the two rounds, which makes the second a real new entry; interacts
    // must still be 1.
    for (int entry = 0; entry < 2; ++entry) {
        player.setPosition({0, 1, 5});
        frames(2);
        player.setPosition({0, 1, 0});
        frames(2);
    }
    EXPECT_EQ(tally.interacts, 1);
    EXPECT_TRUE(scene().findFirst<TriggerEvents>()->activated);

    call("Volume", "TriggerEvents", "LoadState");
    call("Volume", "TriggerEvents", "LoadState");
    // Exactly 2 shows that each LoadState after the entry replays the event and that the entries
    // themselves did not run it.
    EXPECT_EQ(tally.saves, 2);
}

// Both hand-overs through the loading scene: the menu's choice to the level, and the
// level's result back to the menu, which credits it.
TEST_F(SceneFlowTest, AGameGoesFromTheMenuThroughLoadingAndBackWithItsXP) {
    // The store is the only thing that carries the game's state from scene to scene here. The
    // balance starts at 1000, so the 450 won below must end as 1450.
    store().setInt(kXP, 1000);
    load("Menu");
    invokeByName(object("Menu"), "MainMenu", "StartGame", nullptr);
    // Loads finish over several frames, so the test steps until the scene changes instead of
    // counting on a fixed number.
    framesUntilLeaving("Menu");
    EXPECT_EQ(sceneName(), "Loading");
    framesUntilLeaving("Loading");
    EXPECT_EQ(sceneName(), "Floor1");

    // What the level writes when the player leaves a won game.
    store().setInt(kReturnFromGame, 1);
    store().setInt(kCollectedPictures, 3);
    store().setInt(kPlusXP, 450);
    // Replaces the level that the menu chose, so the same loading scene now leads back to the
    // menu.
    store().setString(kGameLevel, "Menu");
    // Unlike load(), this only asks for the scene; the change comes during the frames stepped
    // below.
    ASSERT_TRUE(runtime.scenes().loadScene("Loading"));
    framesUntilLeaving("Floor1");
    framesUntilLeaving("Loading");
    ASSERT_EQ(sceneName(), "Menu");
    EXPECT_EQ(text("UI/Result/PlusXP"), "+ 450");
    EXPECT_EQ(text("UI/Balance"), "1450 XP");
    // The credit must reach the store and not just the label, or the next scene would show the old
    // balance.
    EXPECT_EQ(store().getInt(kXP), 1450);
}

}  // namespace
}  // namespace gloam::test
