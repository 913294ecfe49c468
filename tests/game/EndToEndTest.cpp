// Whole games on the shipped scenes, driven by the input scripts in tests/fixtures/input the
// way `gloam --headless --input` drives them: one lost from the main menu (also with a settings
// file that cannot be written), one won by reading every picture of the floor, and a key
// carried from the office to the surgery door.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "platform/app/InputScript.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Inventory.h"
#include "interaction/Slot.h"
#include "platform/ui/TextLabel.h"

#include <filesystem>
#include <unistd.h>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

class EndToEndBase {
protected:
    explicit EndToEndBase(RuntimeOptions options) : m_runtime(std::make_unique<Runtime>(std::move(options))) {}

    void play(const char* scriptName, const char* firstScene) {
        log::clearRecent();
        std::vector<std::string> errors;
        ASSERT_TRUE(script.load(std::string(GLOAM_TEST_FIXTURES) + "/input/" + scriptName, errors))
            << (errors.empty() ? "" : errors.front());
        ASSERT_TRUE(runtime.scenes().loadNow(firstScene));
        runtime.setInputHook([this](Runtime& rt) { script.apply(rt); });
    }
    // Runs on until the run has lasted `seconds`.
    void until(double seconds) {
        while (runtime.time().unscaledTime + 1e-6 < seconds) runtime.step(GameLevel::kFrame);
    }
    bool active(const char* path) {
        SceneObject* o = runtime.scene()->findByPath(path);
        return o && o->activeInHierarchy();
    }
    PlayerController& player() { return *runtime.scene()->findFirst<PlayerController>(true); }

    std::unique_ptr<Runtime> m_runtime;
    Runtime& runtime = *m_runtime;
    InputScript script;
};

class EndToEnd : public EndToEndBase, public ::testing::Test {
protected:
    EndToEnd() : EndToEndBase({}) {}
};

// Where the game keeps its settings: only in memory, or in a data folder whose settings file
// can be read but not written (a folder stands where SQLite keeps the file's shared index).
enum class Store { InMemory, Unwritable };

RuntimeOptions optionsFor(Store store) {
    if (store == Store::InMemory) return {};
    const fs::path dir = fs::temp_directory_path() / ("gloam-endtoend-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "settings.db-shm");
    return {dir.string(), 1};
}

class EndToEndWithStore : public EndToEndBase, public ::testing::TestWithParam<Store> {
protected:
    EndToEndWithStore() : EndToEndBase(optionsFor(GetParam())) {}
    ~EndToEndWithStore() override {
        const std::string dir = runtime.options().dataDir;
        m_runtime.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
};

TEST_P(EndToEndWithStore, AGameStartedFromTheMenuIsLostAndItsResultCredited) {
    runtime.settings().setInt(kXP, 300);
    play("Floor1Caught.txt", "MainMenu");
    until(19.9);
    ASSERT_EQ(runtime.scene()->name(), "Floor1");
    EXPECT_GE(log::countOf("YOUDIEEEEEEEEE"), 1);
    EXPECT_TRUE(player().lockedByDying);
    EXPECT_TRUE(active("Panels/GameOverPanel"));

    until(24.0);
    ASSERT_EQ(runtime.scene()->name(), "MainMenu");
    SettingsStore& store = runtime.settings();
    EXPECT_EQ(store.getInt(kReturnFromGame), 0) << "the menu has shown the result";
    EXPECT_EQ(store.getInt(kPlusXP), 0) << "no pictures were collected";
    EXPECT_EQ(store.getInt(kXP), 300);
    EXPECT_TRUE(active("Menu/UI/Result"));
    EXPECT_EQ(runtime.scene()->findByPath("Menu/UI/Result/Panel/PlusXP")->getComponent<TextLabel>()->text(), "+ 0");
}

INSTANTIATE_TEST_SUITE_P(Stores, EndToEndWithStore, ::testing::Values(Store::InMemory, Store::Unwritable),
                         [](const auto& info) { return info.param == Store::InMemory ? "InMemory" : "Unwritable"; });

TEST_F(EndToEnd, AGameIsWonAtTheExitWithEveryPictureAndItsResultCredited) {
    play("Floor1Escape.txt", "Floor1");
    until(157.0);
    ASSERT_EQ(runtime.scene()->name(), "Floor1");
    GameControll& game = *runtime.scene()->findFirst<GameControll>();
    EXPECT_EQ(game.m_currenPicturestCount, 8) << "every picture read by a tap";
    EXPECT_EQ(runtime.scene()->findByPath("GameUI/Pictures/Count")->getComponent<TextLabel>()->text(), "8/8");
    until(159.3);
    EXPECT_EQ(log::countOf("YOUDIEEEEEEEEE"), 0);
    EXPECT_TRUE(active("Panels/GameWinPanel"));
    EXPECT_FALSE(active("Monsters/Monster1"));
    EXPECT_TRUE(player().lockedByDying);

    until(164.0);
    ASSERT_EQ(runtime.scene()->name(), "MainMenu");
    SettingsStore& store = runtime.settings();
    EXPECT_EQ(store.getString(kGameLevel), "MainMenu");
    EXPECT_EQ(store.getInt(kReturnFromGame), 0) << "the menu has shown the result";
    // Won (type 2): 8 pictures x 250 x the easy multiplier 1.
    EXPECT_EQ(store.getInt(kXP), 2000);
    EXPECT_TRUE(active("Menu/UI/Result"));
    EXPECT_EQ(runtime.scene()->findByPath("Menu/UI/Result/Panel/PlusXP")->getComponent<TextLabel>()->text(), "+ 2000");
    EXPECT_EQ(runtime.scene()->findByPath("Menu/UI/Result/Panel/Pictures")->getComponent<TextLabel>()->text(),
              "You Collect 8 Pictures!");
}

// The surgery's key is taken from the office desk with a tap and dragged from its slot onto
// the locked surgery door, which opens for the player a second later; the picture in the
// archive on the way is read and counted.
TEST_F(EndToEnd, AKeyTakenByATapOpensTheSurgeryWhenDraggedOntoItsDoor) {
    play("Floor1Keys.txt", "Floor1");
    until(31.9);
    Scene& scene = *runtime.scene();
    Inventory& inventory = *scene.findFirst<Inventory>();
    AutomaticDoor& door = *scene.findByPath("Level/Doors/SurgeryDoor/Leaf")->getComponent<AutomaticDoor>();
    ASSERT_EQ(inventory.m_slots.size(), 1u);
    EXPECT_EQ(inventory.m_slots[0]->m_itemID, 1);
    EXPECT_EQ(scene.findFirst<GameControll>()->m_currenPicturestCount, 1);
    EXPECT_TRUE(door.m_locked);

    until(32.3);
    EXPECT_TRUE(inventory.m_slots.empty()) << "the key is used up";
    EXPECT_EQ(scene.findByPath("GameUI/Tip")->getComponent<TextLabel>()->text(), "Used a Surgery Key");
    until(36.0);
    EXPECT_FALSE(door.m_locked);
    EXPECT_NE(door.state(), 0) << "opened for the player";
    EXPECT_LT(player().transform().position().x, -2.0f) << "the player is in the surgery";
    EXPECT_EQ(log::countOf("YOUDIEEEEEEEEE"), 0);
}

}  // namespace
}  // namespace gloam::test
