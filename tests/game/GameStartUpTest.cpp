/*
 * Checks what a level does between loading and the moment play begins. Stored ids pick a monster
 * group and a difficulty, whose values are written onto the chosen monsters alone; stored volume
 * and sensitivity are applied, or replaced by defaults when unusable. Each test fills the store,
 * and sometimes edits the scene text, before the level is built, since the choices are made during
 * loading. Later tests dismiss the cutscene and follow the one-second wait to the frame where the
 * monsters appear with their tuned values.
 */
#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavAgent.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <limits>
#include <optional>

namespace gloam::test {
namespace {

// Compared with the log as they stand, so the spelling here must stay the same as in the messages
// the game writes.
constexpr const char* kWrongEnemyMode = "Wrond enemy mode id, cant find mode in Enemy Modes list";
constexpr const char* kWrongDifficulty = "Wrond difficulty mode id, cant find mode in difficulty Modes list";

// The four values a difficulty overwrites, kept together so that a test can name a whole set as
// its expected outcome.
struct MonsterValues {
    float seeDistance;
    float walkSpeed;
    float lostTime;
    Vec2 fov;
};
constexpr MonsterValues kAuthored{7, 0.7f, 2, {1, 2}};  // monsters A and B as the scene sets them
constexpr MonsterValues kEasy{10, 1.1f, 3, {5, 40}};
constexpr MonsterValues kNormal{12, 1.3f, 4, {0, 50}};

// The label goes into each message, because the tests call this from loops where the line alone
// would not tell the case.
void expectValues(const Enemy& e, const MonsterValues& v, const std::string& what) {
    EXPECT_FLOAT_EQ(e.seeDistance, v.seeDistance) << what;
    EXPECT_FLOAT_EQ(e.walkSpeed, v.walkSpeed) << what;
    EXPECT_FLOAT_EQ(e.lostTime, v.lostTime) << what;
    EXPECT_EQ(e.enemyFOV, v.fov) << what;
}

TEST(GameStartUp, AFreshStoreOpensOnTheCutsceneWithGroupAndDifficultyZero) {
    // Starts from a stopped clock, as after leaving a paused game, so that the check for 1.0 after
    // the first frame means something.
    GameLevel level([](Runtime& rt) { rt.setTimeScale(0.0f); });
    ASSERT_TRUE(level.ready()) << level.problems;
    GameControll& game = *level.game;

    EXPECT_TRUE(level.active("UI/Cutscene"));
    EXPECT_TRUE(level.player->locked);
    for (const char* name : {"A", "B", "C", "Hidden"}) EXPECT_FALSE(level.active(std::string("Monsters/") + name)) << name;
    EXPECT_EQ(level.object("UI/Tip").getComponent<TextLabel>()->text(), "");
    EXPECT_FALSE(level.active("UI/Tip"));

    EXPECT_EQ(level.chosen(), std::vector<std::string>{"A"});
    expectValues(level.monster("A"), kEasy, "chosen monster");
    // B belongs to another group, so it must keep the values the scene gave it.
    expectValues(level.monster("B"), kAuthored, "monster of another group");
    EXPECT_FLOAT_EQ(level.state<float>("m_gameHadrnesMultip"), 1.0f);

    EXPECT_FLOAT_EQ(level.runtime.listenerVolume(), 1.0f);
    EXPECT_FLOAT_EQ(game.volumeSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(game.sensitivitySlider->value(), 60.0f) << "half the slider's maximum";
    EXPECT_FLOAT_EQ(level.player->mouseSensetivity, 60.0f);
    // Showing a default must not save it; the key stays absent until the player applies the
    // settings.
    EXPECT_FALSE(level.runtime.settings().hasKey(kVolume)) << "loading stores nothing";

    // Before the first frame.
    level.frames(1);
    EXPECT_FLOAT_EQ(level.runtime.timeScale(), 1.0f);
    EXPECT_FALSE(level.active("UI/Pause"));
    EXPECT_FALSE(level.active("UI/EyesPanel"));
    EXPECT_EQ(level.object("UI/Pictures").getComponent<TextLabel>()->text(), "0/5");

    // The opening state lasts: no monster appears and the player neither moves nor looks.
    const Vec3 start = level.player->transform().position();
    const Quat facing = level.player->transform().rotation();
    level.runtime.input().setAxis("Vertical", 1.0f);
    level.runtime.input().setAxis("Mouse X", 5.0f);
    // Three times the wait that follows a dismissed cutscene, so an opening that ended by itself
    // would show here.
    level.seconds(3.0f);
    // Position is allowed a hundredth of a unit, while the rotation below must be exactly
    // unchanged.
    EXPECT_NEAR(level.player->transform().position().z, start.z, 0.01f);
    EXPECT_EQ(level.player->transform().rotation(), facing);
    EXPECT_FALSE(level.active("Monsters/A"));
    EXPECT_TRUE(level.active("UI/Cutscene"));
}

TEST(GameStartUp, StoredVolumeAndSensitivityAreAppliedAndBrokenOnesFallBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float storedVolume, storedSensitivity;
        float volume, sensitivity;
    } cases[] = {
        {"stored", 0.3f, 25.0f, 0.3f, 25.0f},
        {"not numbers", nan, std::numeric_limits<float>::infinity(), 1.0f, 60.0f},
    };
    for (const auto& c : cases) {
        GameLevel level([&](Runtime& rt) {
            rt.settings().setFloat(kVolume, c.storedVolume);
            rt.settings().setFloat(kSensitivity, c.storedSensitivity);
        });
        ASSERT_TRUE(level.ready()) << level.problems;
        EXPECT_FLOAT_EQ(level.runtime.listenerVolume(), c.volume) << c.name;
        // The slider must agree with the applied value, or the next ConfigureApply would store
        // something the player never chose.
        EXPECT_FLOAT_EQ(level.game->volumeSlider->value(), c.volume) << c.name;
        EXPECT_FLOAT_EQ(level.player->mouseSensetivity, c.sensitivity) << c.name;
        EXPECT_FLOAT_EQ(level.game->sensitivitySlider->value(), c.sensitivity) << c.name;
    }
}

TEST(GameStartUp, TheStoredIdsChooseTheFirstMatchingGroupAndDifficulty) {
    struct Case {
        const char* name;
        // An empty optional leaves the key out of the store, which is a different case from
        // storing 0.
        std::optional<int> mode, difficulty;
        bool withoutDifficultyZero;
        std::vector<std::string> chosen;
        MonsterValues valuesOfA;
        float multiplier;
        int enemyLog, difficultyLog;
    };
    // An unknown id on either side gives multiplier 0 and one log line. An unknown group leaves no
    // monsters, while an unknown difficulty still picks the group but leaves its values alone.
    // With no difficulty stored and no record of id 0 the multiplier is 0 as well, but nothing is
    // logged.
    const Case cases[] = {
        {"ids 1 and 1: the first records with those ids", 1, 1, false, {"A", "B"}, kNormal, 1.5f, 0, 0},
        {"unknown group: no monsters, multiplier 0", 7, 0, false, {}, kAuthored, 0.0f, 1, 0},
        {"unknown difficulty: authored values, multiplier 0", 0, 9, false, {"A"}, kAuthored, 0.0f, 0, 1},
        {"no difficulty stored and none of id 0", 0, std::nullopt, true, {"A"}, kAuthored, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        GameLevel level(
            [&](Runtime& rt) {
                if (c.mode) rt.settings().setInt(kEnemyMode, *c.mode);
                if (c.difficulty) rt.settings().setInt(kGameDifficulty, *c.difficulty);
            },
            [&](std::string& text) {
                if (!c.withoutDifficultyZero) return;
                // Renames the record with id 0 to 4, so the default finds no match. The text must
                // contain this exact string, since replace throws when find comes back
                // empty-handed.
                const std::string id0 = "m_DifficultyModeId: 0,";
                text.replace(text.find(id0), id0.size(), "m_DifficultyModeId: 4,");
            });
        ASSERT_TRUE(level.ready()) << c.name << "\n" << level.problems;
        EXPECT_EQ(level.chosen(), c.chosen) << c.name;
        expectValues(level.monster("A"), c.valuesOfA, c.name);
        EXPECT_FLOAT_EQ(level.state<float>("m_gameHadrnesMultip"), c.multiplier) << c.name;
        // The counts must start afresh with each level: the unknown group logs one line, and the
        // case after it expects none.
        EXPECT_EQ(log::countOf(kWrongEnemyMode), c.enemyLog) << c.name;
        EXPECT_EQ(log::countOf(kWrongDifficulty), c.difficultyLog) << c.name;
    }
}

TEST(GameStartUp, LookupsReturnTheFirstIndexWithTheIdOrMinusOne) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    EXPECT_EQ(level.game->GetEnemyModeById(1), 1);
    // The result is a place in the list and not the id: id 2 sits at index 3.
    EXPECT_EQ(level.game->GetEnemyModeById(2), 3);
    EXPECT_EQ(level.game->GetEnemyModeById(-3), -1);
    EXPECT_EQ(level.game->GetDifficultyModeById(1), 1);
    EXPECT_EQ(level.game->GetDifficultyModeById(3), 3);
    // Ids may have gaps; 3 exists and 2 does not, so the lookup must not take an id for an index.
    EXPECT_EQ(level.game->GetDifficultyModeById(2), -1);
}

TEST(GameStartUp, AChosenMonsterHiddenInTheSceneAppearsTunedAndOthersStayHidden) {
    // Group 2 holds just the monster that the scene itself keeps inactive, so the reveal has to
    // switch it on.
    GameLevel level([](Runtime& rt) { rt.settings().setInt(kEnemyMode, 2); });
    ASSERT_TRUE(level.ready()) << level.problems;
    level.frames(1);
    level.game->SkipCutscene();
    level.seconds(1.1f);
    EXPECT_TRUE(level.active("Monsters/Hidden"));
    // The values must reach a monster even though it was inactive while the level loaded.
    expectValues(level.monster("Hidden"), kEasy, "hidden in the scene");
    for (const char* name : {"A", "B", "C"}) EXPECT_FALSE(level.active(std::string("Monsters/") + name)) << name;
}

// The difficulty's speed is the agent's speed from a monster's first frame of play, whether
// the controller loads before the monsters or after them.
TEST(GameStartUp, TheDifficultySpeedDrivesTheAgentFromTheFirstFrameInEitherSceneOrder) {
    const struct {
        const char* name;
        bool gameFirst;
    } cases[] = {
        {"game object after the monsters", false},
        {"game object before the monsters", true},
    };
    for (const auto& c : cases) {
        GameLevel level([](Runtime& rt) { rt.settings().setInt(kGameDifficulty, 1); },
                        [&](std::string& text) {
                            if (!c.gameFirst) return;
                            // Cuts from the Game entry to the end of the text, which moves that
                            // one object only as long as it is the last in the scene.
                            const size_t game = text.find("  - name: Game\n");
                            const std::string block = text.substr(game);
                            text.erase(game);
                            // Adds 9, the length of "objects:" with its line break, so the block
                            // lands as the first entry of the list.
                            text.insert(text.find("objects:\n") + 9, block);
                        });
        ASSERT_TRUE(level.ready()) << c.name << "\n" << level.problems;
        // Confirms that the edit really changed the order; otherwise both cases could test the
        // same scene.
        ASSERT_EQ(level.scene->roots().front()->sceneObject().name() == "Game", c.gameFirst) << c.name;
        level.frames(1);
        level.game->SkipCutscene();
        Enemy& a = level.monster("A");
        // Waits for the monster to appear instead of counting to a fixed frame, so the next single
        // frame is its first. The limit of 120, twice the expected 60, keeps a failure from
        // looping for ever.
        for (int frame = 0; frame < 120 && !a.sceneObject().activeInHierarchy(); ++frame) level.frames(1);
        ASSERT_TRUE(a.sceneObject().activeInHierarchy()) << c.name;
        level.frames(1);  // the monster's first frame tick
        ASSERT_TRUE(a.agent) << c.name;
        expectValues(a, kNormal, c.name);
        // The agent holds a speed of its own, so the monster's walkSpeed being right does not
        // prove that the agent moves at it.
        EXPECT_FLOAT_EQ(a.agent->speed, kNormal.walkSpeed) << c.name;
        EXPECT_GT(a.currentWayPoint(), 0) << c.name << ": walking to its first waypoint";
    }
}

// Dismissing the cutscene frees the player and shows the group one scaled second later.
TEST(GameStartUp, SkipCutsceneEndsTheOpeningAfterOneScaledSecond) {
    enum class Act { Skip, Pause };
    struct Event {
        int frame;
        Act act;
    };
    const struct {
        const char* name;
        std::vector<Event> events;
        // At 60 frames a second the wait is 60 frames. A pause from frame 20 to 90 adds its 70
        // frames and gives 130; a second press at frame 36 starts over and gives 36 + 60 = 96.
        int revealFrame;  // the first frame after which the game runs
    } cases[] = {
        {"one press", {{0, Act::Skip}}, 60},
        {"paused for 70 frames inside the second", {{0, Act::Skip}, {20, Act::Pause}, {90, Act::Pause}}, 130},
        {"a second press restarts the wait", {{0, Act::Skip}, {36, Act::Skip}}, 96},
    };
    for (const auto& c : cases) {
        GameLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        level.frames(1);
        GameControll& game = *level.game;
        for (int frame = 0; frame <= c.revealFrame + 1; ++frame) {
            // Events act before their frame runs, so an event at frame 0 counts from the very
            // first step. Two Pause events form a pair: the first pauses, the second resumes.
            for (const Event& e : c.events)
                if (e.frame == frame) e.act == Act::Skip ? game.SkipCutscene() : game.PauseGame();
            // Looks just before the wait can end: the monster must still be hidden and the
            // cutscene still up with its text.
            if (frame == c.revealFrame - 1) {
                EXPECT_FALSE(level.active("Monsters/A")) << c.name;
                EXPECT_TRUE(level.active("UI/Cutscene")) << c.name;
                EXPECT_EQ(game.m_cutsceneTextArea->text(), "The lights went out.") << c.name;
            }
            level.frames(1);
        }
        // The loop ran one frame beyond the reveal, so all the effects of ending the cutscene must
        // be in place together.
        EXPECT_TRUE(level.active("Monsters/A")) << c.name;
        EXPECT_FALSE(level.active("UI/Cutscene")) << c.name;
        EXPECT_FALSE(level.player->locked) << c.name;
        EXPECT_TRUE(game.fadeScreen->isPlaying("TestFadeOut")) << c.name;
    }
}

}  // namespace
}  // namespace gloam::test
