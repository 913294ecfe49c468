/*
 * Loads the menu's fixture scene over a prepared store and checks what MainMenu shows, writes back
 * and applies. loadMenu writes integer keys before the load, because the menu reads the store
 * while it starts, and select then walks from the first level, group and difficulty to the wanted
 * ones. Buying and starting both act on that selection and on its locks. The rows of a table share
 * one runtime and store, so loops whose results depend on stored keys empty the store before each
 * row.
 */
#include "MenuTestSupport.h"

#include "game/Prefs.h"
#include "menu/MainMenu.h"
#include "platform/scene/EventList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <fmt/format.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace gloam::test {
namespace {

using Keys = std::vector<std::pair<std::string, int>>;

class MainMenuTest : public MenuTest {
protected:
    // Searches the current scene on each call, so it gives the right menu after another load. A
    // missing menu throws with the scene's name instead of handing back a null reference.
    MainMenu& menu() {
        auto* m = scene().findFirst<MainMenu>();
        if (!m) throw std::runtime_error("no MainMenu in " + sceneName());
        return *m;
    }
    // Adds keys without clearing the store, so callers that need a clean start call deleteAll()
    // first. Float settings are written by the tests themselves, also before this call.
    MainMenu& loadMenu(const Keys& keys = {}) {
        for (const auto& [key, value] : keys) store().setInt(key, value);
        load("Menu");
        return menu();
    }
    // Counts steps from the first entries, so it expects a freshly loaded menu. One call moves at
    // most one place, hence the loops. A step past the end is ignored, so an index that is too
    // high silently selects the last entry.
    void select(int level, int enemy, int difficulty = 0) {
        for (int i = 0; i < level; ++i) menu().ChangeLevel(1);
        for (int i = 0; i < enemy; ++i) menu().ChangeEnemy(1);
        for (int i = 0; i < difficulty; ++i) menu().ChangeDifficulty(1);
    }
    bool playable() { return object("UI/Setup/Play").getComponent<Button>()->interactable; }
    Slider& slider(const char* path) { return *object(path).getComponent<Slider>(); }
    // Presses a button of the menu the way the scene binds it: an operation by name.
    void call(const char* operation) { invokeByName(menu().sceneObject(), "MainMenu", operation, nullptr); }
};

TEST_F(MainMenuTest, AFinishedGameIsCreditedOnlyWhenReturnFromGameIsOne) {
    // The label keeps this text when no result is credited, and also when one is credited but no
    // picture count is stored. A stored count of 0 does replace it.
    constexpr const char* kSceneText = "Pictures of the last game";
    struct Case {
        const char* name;
        // An empty optional leaves the key out of the store, which is not the same as storing 0.
        std::optional<int> returnFromGame, plusXP, xp, pictures;
        bool resultShown;
        const char* plusText;
        const char* picturesText;
        int balance;
        // Tells a balance of 0 with no key from one that was written: when nothing is credited,
        // the menu does not create the key.
        bool xpStored;
    };
    // Only the value 1 credits: 1000 + 450 gives 1450, while with 2 the balance stays 1000. A
    // missing PLUS_XP adds 0, a missing balance starts from 0, and INT_MAX + 10 stays at INT_MAX
    // instead of wrapping to a negative number.
    const Case cases[] = {
        {"a pending result", 1, 450, 1000, 3, true, "+ 450", "You Collect 3 Pictures!", 1450, true},
        {"no PLUS_XP", 1, {}, 1000, {}, true, "+ 0", kSceneText, 1000, true},
        {"no balance yet", 1, 250, {}, 0, true, "+ 250", "You Collect 0 Pictures!", 250, true},
        {"a result already shown", 0, 450, {}, 3, false, "+ 0", kSceneText, 0, false},
        {"a value other than 1", 2, 450, 1000, 3, false, "+ 0", kSceneText, 1000, true},
        {"nothing stored", {}, 450, {}, {}, false, "+ 0", kSceneText, 0, false},
        {"a balance beyond an int", 1, 10, INT_MAX, {}, true, "+ 10", kSceneText, INT_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left a credited balance and a cleared return flag, which would
        // change this row's result.
        store().deleteAll();
        if (c.returnFromGame) store().setInt(kReturnFromGame, *c.returnFromGame);
        if (c.plusXP) store().setInt(kPlusXP, *c.plusXP);
        if (c.xp) store().setInt(kXP, *c.xp);
        if (c.pictures) store().setInt(kCollectedPictures, *c.pictures);
        loadMenu();

        EXPECT_EQ(shown("UI/Result"), c.resultShown);
        EXPECT_EQ(shown("UI/Start"), !c.resultShown);
        EXPECT_EQ(text("UI/Result/PlusXP"), c.plusText);
        EXPECT_EQ(text("UI/Result/Pictures"), c.picturesText);
        EXPECT_EQ(MainMenu::xp(), c.balance);
        EXPECT_EQ(text("UI/Balance"), fmt::format("{} XP", c.balance));
        ASSERT_EQ(store().hasKey(kXP), c.xpStored);
        if (c.xpStored) {
            EXPECT_EQ(store().getInt(kXP), c.balance);
        }
        if (c.resultShown) {
            // Clearing the flag keeps the next load from crediting the same game again. The
            // default of -1 tells a stored 0 from a missing key: the picture count is written as 0
            // even when it was not stored before.
            EXPECT_EQ(store().getInt(kReturnFromGame, -1), 0);
            EXPECT_EQ(store().getInt(kCollectedPictures, -1), 0);
        } else {
            // Without a credit both keys stay as they were, and a missing one still reads as -1.
            EXPECT_EQ(store().getInt(kReturnFromGame, -1), c.returnFromGame.value_or(-1));
            EXPECT_EQ(store().getInt(kCollectedPictures, -1), c.pictures.value_or(-1));
        }
        EXPECT_EQ(store().getInt(kPlusXP, -1), c.plusXP.value_or(-1)) << "PLUS_XP is kept after crediting";
    }
    EXPECT_TRUE(logged("beyond an int"));
}

TEST_F(MainMenuTest, AFreshInstallShowsTheFirstOfEverythingOpenWithZeroXP) {
    // Any value other than 1 will do here, so that the 1 read after the load proves the menu set
    // the volume itself.
    runtime.setListenerVolume(0.4f);
    loadMenu();
    EXPECT_EQ(text("UI/Balance"), "0 XP");
    EXPECT_EQ(slider("UI/Volume").value(), 1.0f);
    EXPECT_EQ(runtime.listenerVolume(), 1.0f);
    EXPECT_EQ(slider("UI/Sensitivity").value(), 5.0f) << "half of the slider's maximum";
    EXPECT_EQ(text("UI/Setup/LevelName"), "Floor 1");
    EXPECT_EQ(text("UI/Setup/LevelDescription"), "The old house");
    EXPECT_EQ(text("UI/Setup/EnemyName"), "One");
    EXPECT_EQ(text("UI/Setup/EnemyDescription"), "A single hunter");
    EXPECT_EQ(text("UI/Setup/DifficultyName"), "Easy");
    EXPECT_EQ(text("UI/Setup/DifficultyDescription"), "Slow monsters");
    EXPECT_TRUE(shown("Previews/Floor1"));
    EXPECT_TRUE(shown("Previews/Group0"));
    EXPECT_FALSE(shown("Previews/Level1"));
    EXPECT_FALSE(shown("UI/Result"));
    EXPECT_TRUE(shown("UI/Start"));
    EXPECT_TRUE(playable());
    EXPECT_FALSE(shown("UI/Setup/Lock"));
    EXPECT_EQ(text("UI/Setup/LevelPrice"), "0");
    EXPECT_EQ(text("UI/Setup/EnemyPrice"), "0");
}

TEST_F(MainMenuTest, StoredSettingsSetTheSlidersAndTheListenerVolume) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // A missing volume falls back to 1 even when the sensitivity is stored. A stored NaN is
        // not treated as missing: the sliders stay at 0 instead of taking their defaults of 1 and
        // 5.
        std::optional<float> volume, sensitivity;
        float volumeSlider, sensitivitySlider, listener;
    };
    const Case cases[] = {
        {"stored values", 0.25f, 3.0f, 0.25f, 3.0f, 0.25f},
        {"sensitivity alone", {}, 8.0f, 1.0f, 8.0f, 1.0f},
        // A damaged store: both refuse NaN with a log line and keep what they had.
        {"not a number", nan, nan, 0.0f, 0.0f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        // Differs from every volume expected of a valid or missing setting, so the NaN row can
        // show that the listener was left alone.
        runtime.setListenerVolume(0.6f);
        if (c.volume) store().setFloat(kVolume, *c.volume);
        if (c.sensitivity) store().setFloat(kSensitivity, *c.sensitivity);
        loadMenu();
        EXPECT_EQ(slider("UI/Volume").value(), c.volumeSlider);
        EXPECT_EQ(slider("UI/Sensitivity").value(), c.sensitivitySlider);
        EXPECT_EQ(runtime.listenerVolume(), c.listener);
    }
}

// Setting the sliders on load must not fire a binding that stores them before they are read.
TEST_F(MainMenuTest, LoadingSetsTheSlidersWithoutFiringTheirBindings) {
    std::ifstream file(GLOAM_TEST_FIXTURES "/menu/scenes/Menu.yaml");
    std::string yaml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Must match the volume slider in the fixture character for character. The assertion below
    // stops the test if it does not, since without the binding the checks after loading would
    // prove nothing.
    const std::string plain = "{Slider: {minValue: 0, maxValue: 1}}";
    const size_t at = yaml.find(plain);
    ASSERT_NE(at, std::string::npos);
    yaml.replace(at, plain.size(),
                 "{Slider: {minValue: 0, maxValue: 1, onValueChanged: "
                 "[{target: Menu, component: MainMenu, call: ApplyConfig}]}}");
    store().deleteAll();
    loadText(yaml);
    EXPECT_EQ(slider("UI/Volume").value(), 1.0f);
    EXPECT_EQ(slider("UI/Sensitivity").value(), 5.0f) << "half the maximum on a fresh store";
    // ApplyConfig stores both sliders. Had it run while the volume was being set, the sensitivity
    // would have been stored before its own default was in place.
    EXPECT_FALSE(store().hasKey(kVolume));
    EXPECT_FALSE(store().hasKey(kSensitivity));
    // Only the volume moves, yet the sensitivity key appears, because the bound operation stores
    // both sliders.
    slider("UI/Volume").setValue(0.3f);
    EXPECT_FLOAT_EQ(store().getFloat(kSensitivity), 5.0f) << "the binding works once the menu runs";
}

TEST_F(MainMenuTest, LocksComeFromTheStoredKeysElseFromLockByDefault) {
    struct Case {
        const char* name;
        Keys keys;
        int level, enemy;
        bool levelLocked, enemyLocked;
    };
    // In a lock key 1 means open, and 0 or any other number means locked. Level keys are built
    // from the scene name and group keys from the group's index. Without a key the default
    // decides, so Floor1 is open until a stored 0 locks it.
    const Case cases[] = {
        {"open level and group", {}, 0, 0, false, false},
        {"a level locked by default", {}, 1, 0, true, false},
        {"a bought level", {{"Level1LockState", 1}}, 1, 0, false, false},
        {"a stored lock beats the default", {{"Floor1LockState", 0}}, 0, 0, true, false},
        {"an open level with a locked group", {}, 0, 1, false, true},
        {"a bought group", {{"Enemy1LockState", 1}}, 0, 1, false, false},
        {"a purchase opens only its own group", {{"Enemy1LockState", 1}}, 0, 2, false, true},
        {"a damaged lock value counts as locked", {{"Level1LockState", 7}}, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        MainMenu& m = loadMenu(c.keys);
        select(c.level, c.enemy);
        EXPECT_EQ(m.selectedLevelIsLocked(), c.levelLocked);
        EXPECT_EQ(m.selectedEnemyIsLocked(), c.enemyLocked);
        EXPECT_EQ(shown("UI/Setup/BuyLevel"), c.levelLocked);
        EXPECT_EQ(shown("UI/Setup/BuyEnemy"), c.enemyLocked);
        // One lock is enough to show the lock sign and to disable Play, while each buy button
        // follows its own lock.
        EXPECT_EQ(shown("UI/Setup/Lock"), c.levelLocked || c.enemyLocked);
        EXPECT_EQ(playable(), !(c.levelLocked || c.enemyLocked));
        EXPECT_EQ(text("UI/Setup/LevelPrice"), std::to_string(m.m_levels[c.level].m_price));
        EXPECT_EQ(text("UI/Setup/EnemyPrice"), std::to_string(m.m_enemys[c.enemy].m_price));
        // The stored state is copied into the record only when a key exists.
        const LevelSetup& level = m.m_levels[c.level];
        const std::string key = levelLockKey(level.m_sceneName);
        // A level that is open by default also has 0 here when no key exists, so this field alone
        // does not tell whether the level is locked.
        EXPECT_EQ(level.m_lockState, store().hasKey(key) ? store().getInt(key) : 0);
    }
    EXPECT_TRUE(logged("'Level1LockState' holds 7"));
}

TEST_F(MainMenuTest, SelectionStopsAtBothEndsAndAlwaysRefreshesItsTexts) {
    struct Case {
        const char* name;
        // Pointers to members let one loop drive the level, group and difficulty selectors alike.
        void (MainMenu::*change)(int);
        int (MainMenu::*index)() const;
        const char* nameLabel;
        std::vector<int> calls;
        int expected;
        const char* expectedName;
    };
    const char* level = "UI/Setup/LevelName";
    const char* enemy = "UI/Setup/EnemyName";
    const char* difficulty = "UI/Setup/DifficultyName";
    // Only the sign of the argument counts: 5 moves one place, -3 at the first group stays there,
    // and 0 moves nothing but still rewrites the texts.
    const Case cases[] = {
        {"previous at the first level", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {-1}, 0, "Floor 1"},
        {"next level", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {1}, 1, "Level 1"},
        {"next at the last level", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {1, 1}, 1, "Level 1"},
        {"a big step is one step", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {5}, 1, "Level 1"},
        {"there and back", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {1, -1}, 0, "Floor 1"},
        {"zero refreshes", &MainMenu::ChangeLevel, &MainMenu::selectedLevel, level, {0}, 0, "Floor 1"},
        {"to the last group", &MainMenu::ChangeEnemy, &MainMenu::selectedEnemy, enemy, {1, 1, 1}, 2, "Three"},
        {"previous at the first group", &MainMenu::ChangeEnemy, &MainMenu::selectedEnemy, enemy, {-3}, 0, "One"},
        {"to the last difficulty", &MainMenu::ChangeDifficulty, &MainMenu::selectedDifficulty, difficulty, {1, 1, 1},
         2, "Hard"},
        {"previous at the first difficulty", &MainMenu::ChangeDifficulty, &MainMenu::selectedDifficulty, difficulty,
         {-1}, 0, "Easy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again puts the selection back on the first entries for each row.
        MainMenu& m = loadMenu();
        for (int value : c.calls) {
            // Set before every call, including those that cannot move, so the right name at the
            // end proves that the last call wrote the label.
            object(c.nameLabel).getComponent<TextLabel>()->setText("stale");
            (m.*c.change)(value);
        }
        EXPECT_EQ((m.*c.index)(), c.expected);
        EXPECT_EQ(text(c.nameLabel), c.expectedName);
    }
}

TEST_F(MainMenuTest, OnlyTheSelectedPreviewsAreShown) {
    MainMenu& m = loadMenu();
    m.ChangeLevel(1);
    EXPECT_FALSE(shown("Previews/Floor1"));
    EXPECT_TRUE(shown("Previews/Level1"));
    // The old and the new level are the same here. Hiding the old preview after showing the new
    // one would leave none visible.
    m.ChangeLevel(1);
    EXPECT_TRUE(shown("Previews/Level1")) << "staying at the end keeps the preview";

    // The second group has two preview objects, which must appear and disappear together.
    m.ChangeEnemy(1);
    EXPECT_FALSE(shown("Previews/Group0"));
    EXPECT_TRUE(shown("Previews/Group1a"));
    EXPECT_TRUE(shown("Previews/Group1b"));
    m.ChangeEnemy(1);
    EXPECT_FALSE(shown("Previews/Group1a"));
    EXPECT_FALSE(shown("Previews/Group1b"));
    EXPECT_TRUE(shown("Previews/Group2"));
}

// Loading shows the first level's, group's and difficulty's names and descriptions before
// any preview, so a missing preview cannot keep them from showing.
TEST_F(MainMenuTest, TheFirstNamesShowEvenWhenAPreviewIsMissing) {
    std::ifstream file(GLOAM_TEST_FIXTURES "/menu/scenes/Menu.yaml");
    std::string yaml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string preview = "m_levelShowGameobject: Previews/Floor1";
    const size_t at = yaml.find(preview);
    ASSERT_NE(at, std::string::npos);
    // Takes the preview away from the very first level, the one that loading selects.
    yaml.replace(at, preview.size(), "m_levelShowGameobject: null");
    loadText(yaml);
    EXPECT_EQ(text("UI/Setup/LevelName"), "Floor 1");
    EXPECT_EQ(text("UI/Setup/LevelDescription"), "The old house");
    EXPECT_EQ(text("UI/Setup/EnemyName"), "One");
    EXPECT_EQ(text("UI/Setup/EnemyDescription"), "A single hunter");
    EXPECT_EQ(text("UI/Setup/DifficultyName"), "Easy");
    EXPECT_EQ(text("UI/Setup/DifficultyDescription"), "Slow monsters");
    EXPECT_TRUE(logged("m_levelShowGameobject")) << "the missing preview is named in the log";
}

TEST_F(MainMenuTest, ADifficultyChangeLeavesTheBalanceAndLocksAlone) {
    MainMenu& m = loadMenu();
    TextLabel& balance = *object("UI/Balance").getComponent<TextLabel>();
    // A marker that survives only while nothing rewrites the label. ChangeLevel(0) then replaces
    // it without moving the selection, so the refresh belongs to the level change and not to the
    // difficulty change.
    balance.setText("stale");
    m.ChangeDifficulty(1);
    EXPECT_EQ(balance.text(), "stale");
    m.ChangeLevel(0);
    EXPECT_EQ(balance.text(), "0 XP");
}

TEST_F(MainMenuTest, BuyModePaysFromTheBalanceWhenItIsEnough) {
    struct Case {
        const char* name;
        int xp;
        int level, enemy;
        int modeID;
        int xpAfter;
        const char* key;  // the lock key the purchase writes, checked either way
        bool bought;
        bool levelNotEnough, enemyNotEnough;
        bool playable;
    };
    // Mode 1 pays for the selected level and mode 2 for the selected group. The level costs 1000,
    // so 1000 is enough and leaves 0, while 999 buys nothing. The third group takes 2500 down to
    // 500. If the chosen part is already open, or the mode is neither 1 nor 2, nothing is paid and
    // no message about too little XP appears.
    const Case cases[] = {
        {"a level for exactly the balance", 1000, 1, 0, 1, 0, "Level1LockState", true, false, false, true},
        {"a level for one XP too little", 999, 1, 0, 1, 999, "Level1LockState", false, true, false, false},
        {"a monster group", 2500, 0, 2, 2, 500, "Enemy2LockState", true, false, false, true},
        {"a group for too little", 499, 0, 1, 2, 499, "Enemy1LockState", false, false, true, false},
        {"an open level is not bought", 1000, 0, 0, 1, 1000, "Floor1LockState", false, false, false, true},
        {"mode 2 while only the level is locked", 5000, 1, 0, 2, 5000, "Enemy0LockState", false, false, false, false},
        {"another mode", 5000, 1, 1, 3, 5000, "Level1LockState", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        MainMenu& m = loadMenu({{std::string(kXP), c.xp}});
        select(c.level, c.enemy);
        m.BuyMode(c.modeID);
        EXPECT_EQ(MainMenu::xp(), c.xpAfter);
        EXPECT_EQ(store().getInt(kXP), c.xpAfter);
        EXPECT_EQ(text("UI/Balance"), fmt::format("{} XP", c.xpAfter));
        // A refused purchase must not create the key, not even for a level that is open by
        // default.
        EXPECT_EQ(store().hasKey(c.key), c.bought);
        if (c.bought) {
            EXPECT_EQ(store().getInt(c.key), 1);
        }
        EXPECT_EQ(shown("UI/Setup"), c.bought) << "the setup window is shown again after a purchase";
        // These notes lie below UI/Setup, which is not shown after a refused purchase, so shown()
        // has to tell the object's own state and not whether its parents are visible too.
        EXPECT_EQ(shown("UI/Setup/LevelNotEnough"), c.levelNotEnough);
        EXPECT_EQ(shown("UI/Setup/EnemyNotEnough"), c.enemyNotEnough);
        EXPECT_EQ(playable(), c.playable);
    }
}

TEST_F(MainMenuTest, ApplyConfigStoresTheSlidersAndAppliesTheVolume) {
    MainMenu& m = loadMenu();
    slider("UI/Volume").setValue(0.3f);
    slider("UI/Sensitivity").setValue(7.0f);
    m.ApplyConfig();
    EXPECT_EQ(store().getFloat(kVolume), 0.3f);
    EXPECT_EQ(store().getFloat(kSensitivity), 7.0f);
    EXPECT_EQ(runtime.listenerVolume(), 0.3f);

    // Moves the listener away from 0.3, so the last check proves that the second load took the
    // volume from the store.
    runtime.setListenerVolume(1.0f);
    loadMenu();
    EXPECT_EQ(slider("UI/Volume").value(), 0.3f);
    EXPECT_EQ(slider("UI/Sensitivity").value(), 7.0f);
    EXPECT_EQ(runtime.listenerVolume(), 0.3f);
}

TEST_F(MainMenuTest, ClearAllSavesEmptiesTheStoreAndLocksEverythingByDefaultAgain) {
    MainMenu& m = loadMenu({{std::string(kXP), 3000}});
    slider("UI/Volume").setValue(0.5f);
    m.ApplyConfig();
    // Selects a level and a group that are both locked by default, so the two purchases below each
    // have something to buy.
    select(1, 1);
    m.BuyMode(1);
    m.BuyMode(2);
    // 3000 less 1000 for the level and 500 for the group. Asserted, because clearing proves
    // nothing unless both purchases went through.
    ASSERT_EQ(MainMenu::xp(), 1500);
    ASSERT_TRUE(playable());

    m.ClearAllSaves();
    // The balance is not written back as 0: its key is gone, and the 0 XP below is what a missing
    // key reads as.
    EXPECT_TRUE(store().entries().empty());
    EXPECT_EQ(MainMenu::xp(), 0);
    EXPECT_EQ(text("UI/Balance"), "0 XP");
    // The selection has not moved and the scene is not loaded again, so the menu itself has to
    // work out the locks anew after clearing.
    EXPECT_TRUE(m.selectedLevelIsLocked());
    EXPECT_TRUE(m.selectedEnemyIsLocked());
    EXPECT_FALSE(playable());
    EXPECT_EQ(slider("UI/Volume").value(), 0.5f) << "sliders and the listener are left as they are";
    EXPECT_EQ(runtime.listenerVolume(), 0.5f);

    m.ChangeLevel(-1);
    m.ChangeEnemy(-1);
    EXPECT_TRUE(playable()) << "what is open by default stays open";
}

TEST_F(MainMenuTest, StartGameHandsTheChoiceToTheLoadingSceneUnlessSomethingIsLocked) {
    struct Case {
        const char* name;
        Keys keys;
        int level, enemy, difficulty;
        bool starts;
        int enemyMode;
        const char* gameLevel;
        int gameDifficulty;
    };
    // The enemy mode is the index of the group and the game level is the scene name of the level.
    // In the locked rows 0 and an empty string are what the store returns for missing keys.
    const Case cases[] = {
        {"open choices", {}, 0, 0, 2, true, 0, "Floor1", 2},
        {"bought choices", {{"Level1LockState", 1}, {"Enemy2LockState", 1}}, 1, 2, 1, true, 2, "Level1", 1},
        {"a locked level", {}, 1, 0, 0, false, 0, "", 0},
        {"a locked group", {}, 0, 1, 0, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        loadMenu(c.keys);
        select(c.level, c.enemy, c.difficulty);
        call("StartGame");
        // Needed beside the value checks: group 0 and difficulty 0 are valid choices and read the
        // same as a key that was never written.
        EXPECT_EQ(store().hasKey(kGameLevel), c.starts);
        EXPECT_EQ(store().hasKey(kEnemyMode), c.starts);
        EXPECT_EQ(store().hasKey(kGameDifficulty), c.starts);
        EXPECT_EQ(store().getInt(kEnemyMode), c.enemyMode);
        EXPECT_EQ(store().getString(kGameLevel), c.gameLevel);
        EXPECT_EQ(store().getInt(kGameDifficulty), c.gameDifficulty);
        // The change of scene takes effect in the next frame, so the name is checked only after a
        // step.
        frames(1);
        EXPECT_EQ(sceneName(), c.starts ? "Loading" : "Menu");
    }
}

TEST_F(MainMenuTest, StartGameWritesTheGroupThenTheLevelThenTheDifficulty) {
    // With no difficulty to read, the hand-over stops at its third write, with a log line.
    MainMenu& m = loadMenu();
    // Emptied after loading, so the menu starts normally and only the read of the selected
    // difficulty inside StartGame fails.
    m.m_difficults.clear();
    call("StartGame");
    // The first two writes are not undone when the third fails. The default of -1 shows that the 0
    // was really written.
    EXPECT_EQ(store().getInt(kEnemyMode, -1), 0);
    EXPECT_EQ(store().getString(kGameLevel), "Floor1");
    EXPECT_FALSE(store().hasKey(kGameDifficulty));
    EXPECT_TRUE(logged("m_difficults has no element 0 (it holds 0)"));
    frames(1);
    // Loading is requested only after all three writes, so a hand-over that stops early keeps the
    // player in the menu.
    EXPECT_EQ(sceneName(), "Menu") << "nothing is loaded";
}

}  // namespace
}  // namespace gloam::test
