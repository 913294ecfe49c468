/*
 * Plays a small scripted level frame by frame and checks pausing, being caught, winning, the
 * screen fade and the ways out of a game. Tests that need a free player build a RunningLevel,
 * which dismisses the cutscene and waits until the monsters are out; the others use the level as
 * it loads. Each test then calls the controller, the player or the input, lets time pass and reads
 * flags, panels, sounds and the settings store. The store carries a result out of the level, so
 * the exit tests look there for pictures and XP. Order matters in most of them: settings go in
 * before the level loads, and an input tap needs a frame before it shows.
 */
#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <limits>
#include <optional>

namespace gloam::test {
namespace {

// Looked up under "Sounds/" by emitter(), so each name must match an object there that carries a
// SoundEmitter.
constexpr const char* kSounds[] = {"Music", "Timer", "Steps", "Run", "Light1", "Light2"};

// A level whose opening has ended: the player is free and the chosen monsters are out.
struct RunningLevel : GameLevel {
    explicit RunningLevel(const std::function<void(Runtime&)>& prepare = {}) : GameLevel(prepare) {
        // A level that failed to load is left untouched here, so each test still has to assert
        // ready() before using it.
        if (!ready()) return;
        frames(1);
        game->SkipCutscene();
        // SkipCutscene waits one scaled second before the monsters appear; the extra 0.1 s puts
        // the level past that point.
        seconds(1.1f);
    }
};

// Dereferences the component without a check, so a name whose object has no SoundEmitter must not
// be passed.
SoundEmitter& emitter(const GameLevel& level, const char* name) {
    return *level.object(std::string("Sounds/") + name).getComponent<SoundEmitter>();
}

TEST(GameLoop, ThePauseButtonTogglesPauseWithTimeLockPanelAndSounds) {
    RunningLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;

    // The tap takes effect in the next frame, hence the single frame before the checks.
    level.runtime.input().tapButton("Pause");
    level.frames(1);
    EXPECT_TRUE(level.game->pause);
    EXPECT_TRUE(level.active("UI/Pause"));
    EXPECT_FLOAT_EQ(level.runtime.timeScale(), 0.0f);
    EXPECT_TRUE(level.player->locked);
    for (const char* s : kSounds) EXPECT_TRUE(emitter(level, s).isPaused()) << s;

    // Ten frames without a new tap: the pause must hold until the button is pressed again, not
    // lapse or toggle back.
    level.frames(10);
    EXPECT_TRUE(level.game->pause) << "a held game stays paused";

    // The same button has to work while the time scale is 0, so reading it must not depend on
    // scaled time.
    level.runtime.input().tapButton("Pause");
    level.frames(1);
    EXPECT_FALSE(level.game->pause);
    EXPECT_FALSE(level.active("UI/Pause"));
    EXPECT_FLOAT_EQ(level.runtime.timeScale(), 1.0f);
    EXPECT_FALSE(level.player->locked);
    // Checks for playing rather than just not paused, so a sound that was stopped instead of held
    // would fail here.
    for (const char* s : kSounds) EXPECT_TRUE(emitter(level, s).isPlaying()) << s;
}

TEST(GameLoop, PausingIsRefusedOnceThePlayerIsCaughtOrHasWon) {
    const struct {
        const char* name;
        std::function<void(GameLevel&)> end;
    } cases[] = {
        {"caught", [](GameLevel& l) { l.player->CatchPlayer(1); }},
        {"won", [](GameLevel& l) { l.game->GameWin(); }},
    };
    // Being caught and winning both end the game, so each case gets a level of its own.
    for (const auto& c : cases) {
        RunningLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        c.end(level);
        // Called directly instead of through the button, so the refusal has to be in PauseGame
        // itself and not just in the input handling.
        level.game->PauseGame();
        level.frames(1);
        EXPECT_FALSE(level.game->pause) << c.name;
        EXPECT_FALSE(level.active("UI/Pause")) << c.name;
        EXPECT_FLOAT_EQ(level.runtime.timeScale(), 1.0f) << c.name;
        for (const char* s : kSounds) EXPECT_FALSE(emitter(level, s).isPaused()) << c.name << " " << s;
    }
}

// The catching monster locks the player before the death presentation freezes it for good
// (CatchPlayer(1)); a pause in between, or a catch during a pause, must not free it.
TEST(GameLoop, NoPauseOrResumeFreesACaughtPlayer) {
    const struct {
        const char* name;
        // Chooses whether the first PauseGame call comes before or after the monster's catch.
        bool caughtWhilePaused;
    } cases[] = {
        {"paused after the catch", false},
        {"caught while paused", true},
    };
    for (const auto& c : cases) {
        RunningLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        Enemy& monster = level.monster("A");
        if (c.caughtWhilePaused) level.game->PauseGame();
        // The monster knows where the player is and stands within its catch distance.
        monster.alwaysSeePlayer = true;
        // Both flags are set by hand so that the catch does not depend on the monster's own sight.
        monster.seePlayer = true;
        // Puts the player 1.2 units from the monster along z, near enough for the catch to happen
        // within the next two frames, even with the game paused.
        level.player->transform().setPosition(monster.transform().position() + Vec3(0, 1, -1.2f));
        level.frames(2);
        // The logged line is the sign that the monster's catch ran; without it the lock checks
        // below would prove nothing.
        ASSERT_GT(log::countOf("YOUDIEEEEEEEEE"), 0) << c.name;
        ASSERT_TRUE(level.player->locked) << c.name;
        // Still false here, which places the test in the gap after the monster's own lock and
        // before CatchPlayer(1).
        ASSERT_FALSE(level.player->lockedByDying) << c.name;

        // After this line the game is paused in both cases: here for the first, before the catch
        // for the second. The next call is therefore a resume either way.
        if (!c.caughtWhilePaused) level.game->PauseGame();
        level.game->PauseGame();  // resume
        ASSERT_FALSE(level.game->pause) << c.name;
        EXPECT_TRUE(level.player->locked) << c.name;
        // A second round catches a lock state that is remembered at the first pause but lost after
        // the first resume.
        level.game->PauseGame();
        level.game->PauseGame();
        EXPECT_TRUE(level.player->locked) << c.name << ": a second pause and resume";
        // The leaving branches of the monster-eyes and camera views unlock the player too.
        level.game->SetEnemyEyes();
        level.game->SetSecurityCameras();
        EXPECT_TRUE(level.player->locked) << c.name << ": the eyes and camera buttons";

        // The locked flag alone is not enough: with forward input held for half a second, the body
        // must stay within a thousandth of a unit.
        const Vec3 at = level.player->transform().position();
        level.runtime.input().setAxis("Vertical", 1.0f);
        level.seconds(0.5f);
        EXPECT_LT(glm::length(level.player->transform().position() - at), 1e-3f) << c.name << ": the player stays put";
    }
}

TEST(GameLoop, EveryFrameShowsThePillsAndWhetherAChosenMonsterSeesThePlayer) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    // The monsters are hidden during the opening, so nothing else writes their flags.
    level.game->m_eyesCount = 3;
    // With nothing stored the chosen group holds monster A alone, so B's sight must not reach the
    // player's flag.
    level.monster("B").seePlayer = true;
    level.frames(1);
    EXPECT_EQ(level.object("UI/Pills").getComponent<TextLabel>()->text(), "3");
    EXPECT_FALSE(level.player->m_enemySeePlayer) << "B is not in the chosen group";

    level.monster("A").seePlayer = true;
    level.frames(1);
    EXPECT_TRUE(level.player->m_enemySeePlayer);
    // Clearing the monster's flag must clear the player's a frame later: the value is worked out
    // anew and does not latch.
    level.monster("A").seePlayer = false;
    level.frames(1);
    EXPECT_FALSE(level.player->m_enemySeePlayer);
}

TEST(GameLoop, ConfigureApplyStoresTheSlidersAndAppliesWhatIsStored) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    // 0.4 and 30 differ from the 1.0 and 60 that a fresh store gives, so the checks cannot pass on
    // untouched defaults.
    level.game->volumeSlider->setValue(0.4f);
    level.game->sensitivitySlider->setValue(30.0f);
    level.game->ConfigureApply();
    EXPECT_FLOAT_EQ(level.runtime.settings().getFloat(kVolume), 0.4f);
    EXPECT_FLOAT_EQ(level.runtime.settings().getFloat(kSensitivity), 30.0f);
    // The first two checks read the store, these two read the live listener and player: one call
    // has to reach both.
    EXPECT_FLOAT_EQ(level.runtime.listenerVolume(), 0.4f);
    EXPECT_FLOAT_EQ(level.player->mouseSensetivity, 30.0f);
}

TEST(GameLoop, ScreenFadePlaysTheFadeClipsAndIgnoresOtherStates) {
    // State 2 is left out because it leads on to the game over panel; the CatchPlayer tests cover
    // that path.
    const struct {
        int state;
        const char* playing;  // nullptr: nothing plays
    } cases[] = {{0, "TestFadeOut"}, {1, "TestFadeIn"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        GameLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        level.frames(1);
        level.game->ScreenFade(c.state);
        level.frames(1);
        ClipAnimator& fade = *level.game->fadeScreen;
        if (c.playing) EXPECT_TRUE(fade.isPlaying(c.playing)) << c.state;
        else EXPECT_FALSE(fade.isPlaying()) << c.state;
        // Longer than the 0.8 s fade-in, so a panel shown at the end of a fade would be up by now.
        level.seconds(3.0f);
        EXPECT_FALSE(level.active("UI/GameOver")) << "only state 2 ends the game; state " << c.state;
    }
}

TEST(CatchPlayer, StateOneFreezesTheCrouchedPlayerStandingAndLeavesNoPause) {
    RunningLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    PlayerController& player = *level.player;
    CharacterMover& mover = *player.getComponent<CharacterMover>();
    player.SetCrouch();
    // Crouching lowers the body gradually; a second is enough to get below 1.2, so the jump back
    // to normal height below can be seen.
    level.seconds(1.0f);
    ASSERT_LT(mover.height, 1.2f) << "crouched";

    // No frame runs between this call and the checks, so the whole freeze must happen inside
    // CatchPlayer and not in a later update.
    player.CatchPlayer(1);
    EXPECT_TRUE(player.locked);
    EXPECT_TRUE(player.lockedByDying);
    EXPECT_FALSE(player.crouch);
    // Compares with the full standing height at once; a height still blending upwards would fall
    // short.
    EXPECT_FLOAT_EQ(mover.height, player.normalHeight) << "no blend";
    EXPECT_EQ(player.cameraTransform->localPosition(), Vec3(0.0f, player.cameraNormalOffset, 0.0f));
    EXPECT_FLOAT_EQ(player.currentMoveSpeed(), player.walkSpeed);
    EXPECT_FALSE(player.m_breathAS->sceneObject().activeSelf());
    EXPECT_FALSE(level.active("UI/GameOver")) << "state 1 starts no fade";
}

TEST(CatchPlayer, OtherStatesDoNothing) {
    for (int state : {0, 3, -2}) {
        RunningLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        level.player->CatchPlayer(state);
        // State 2 would show its panel after 1.2 + 0.8 = 2 s, so 3 s is long enough to notice any
        // other state taking that path.
        level.seconds(3.0f);
        EXPECT_FALSE(level.player->locked) << state;
        EXPECT_FALSE(level.player->lockedByDying) << state;
        EXPECT_TRUE(level.player->m_breathAS->sceneObject().activeSelf()) << state;
        EXPECT_FALSE(level.active("UI/GameOver")) << state;
    }
}

TEST(CatchPlayer, StateTwoShowsTheGameOverPanelAfterTheKillWaitAndTheFadeIn) {
    RunningLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    PlayerController& player = *level.player;
    // The test gives the player a clip of its own choosing so that it can recognise exactly that
    // clip among the voices.
    SoundClip* sting = level.runtime.assets().find<SoundClip>("synth/scare_sting");
    ASSERT_NE(sting, nullptr);
    player.dyingSound = sting;
    ClipAnimator& fade = *level.game->fadeScreen;
    const float fadeLength = fade.clipLength("TestFadeIn");
    // The waits below are built on this length: 1.2 s of kill wait plus 0.8 s of fade puts the
    // panel at 2.0 s.
    ASSERT_FLOAT_EQ(fadeLength, 0.8f);

    player.CatchPlayer(2);
    level.frames(1);
    bool stingHeard = false;
    // Kind, emitter and clip must all match, so other sounds in the level cannot pass for the
    // sting.
    for (const Voice& v : AudioWorld::of(*level.scene)->voices())
        stingHeard |= v.kind == VoiceKind::EmitterOneShot && v.emitter == player.AS.handle() && v.clip == sting;
    EXPECT_TRUE(stingHeard);

    // One frame has already run, so this stops one frame short of the 1.2 s wait.
    level.seconds(1.2f - 2 * GameLevel::kFrame);
    EXPECT_FALSE(fade.isPlaying("TestFadeIn")) << "the kill wait comes first";
    // Now about 1.28 s after the call, just inside the fade.
    level.seconds(0.1f);
    EXPECT_TRUE(fade.isPlaying("TestFadeIn"));
    // Adds 0.6 s, reaching about 1.88 s: the fade is nearly over and the panel must still be
    // hidden.
    level.seconds(fadeLength - 0.2f);
    EXPECT_FALSE(level.active("UI/GameOver"));
    // Adds 0.15 s, reaching about 2.03 s, just past the end of the fade.
    level.seconds(0.15f);
    EXPECT_TRUE(level.active("UI/GameOver")) << "1.2 s plus the fade's length after the call";
    // The game over panel does not stop time the way a pause does.
    EXPECT_FLOAT_EQ(level.runtime.timeScale(), 1.0f);
}

TEST(GameEndTrigger, OnlyThePlayerArrivingWithExactlyThePicturesNeededWins) {
    const struct {
        int collected;
        bool wins;
    } cases[] = {{4, false}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        GameLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        GameControll& game = *level.game;
        // Set before the first physics step, in which the crate standing in the exit enters it.
        game.m_currenPicturestCount = c.collected;
        // This frame lets the crate enter the exit. In the case with five pictures, a trigger that
        // ignored who arrives would win here.
        level.frames(1);
        game.SkipCutscene();
        level.seconds(1.1f);
        ASSERT_FALSE(level.active("UI/GameWin")) << "the crate is no player";
        // Makes sure the monster is out first, so that finding it hidden after a win means the win
        // hid it.
        ASSERT_TRUE(level.active("Monsters/A"));

        // Moves the player straight into the exit; the three frames after it give physics time to
        // report the arrival.
        level.player->transform().setPosition(Vec3(6, 1, 0));
        level.frames(3);
        // One flag decides all five checks: a win swaps the controls for the win panel, locks the
        // player for good and hides the monster, while a refused arrival changes none of these.
        EXPECT_EQ(level.active("UI/GameWin"), c.wins) << c.collected;
        EXPECT_EQ(level.active("UI/Controls"), !c.wins) << c.collected;
        EXPECT_EQ(level.player->lockedByDying, c.wins) << c.collected;
        EXPECT_EQ(level.player->locked, c.wins) << c.collected;
        EXPECT_EQ(level.active("Monsters/A"), !c.wins) << c.collected;
    }
}

TEST(MainMenuExit, WritesTheHandOverForItsTypeAndLoadsTheLoadingScene) {
    const struct {
        int type;
        bool loads;
        std::optional<int> plusXP;  // empty: no result is written
    } cases[] = {{0, true, std::nullopt}, {1, true, 400}, {2, true, 1000}, {3, false, std::nullopt}, {-1, false, std::nullopt}};
    for (const auto& c : cases) {
        RunningLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        SettingsStore& store = level.runtime.settings();
        level.game->m_currenPicturestCount = 4;
        level.game->MainMenuExit(c.type);
        level.frames(1);
        EXPECT_EQ(level.runtime.scene()->name(), c.loads ? "Empty" : "GameTestLevel") << c.type;
        // The loading scene learns its target from this key, so a refused exit must leave it
        // empty.
        EXPECT_EQ(store.getString(kGameLevel), c.loads ? "TestMenu" : "") << c.type;
        // hasKey tells an absent result from a stored zero; type 0 must not leave a result behind
        // for the menu to find.
        EXPECT_EQ(store.hasKey(kReturnFromGame), c.plusXP.has_value()) << c.type;
        EXPECT_EQ(store.hasKey(kCollectedPictures), c.plusXP.has_value()) << c.type;
        EXPECT_EQ(store.hasKey(kPlusXP), c.plusXP.has_value()) << c.type;
        if (c.plusXP) {
            EXPECT_EQ(store.getInt(kReturnFromGame), 1);
            EXPECT_EQ(store.getInt(kCollectedPictures), 4);
            EXPECT_EQ(store.getInt(kPlusXP), *c.plusXP);
        }
    }
}

TEST(MainMenuExit, LeavingAPausedGameKeepsTheTimeScaleAtZero) {
    RunningLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    // The time scale belongs to the runtime and outlives the scene, so the 0 set here is still
    // there after the load. A level sets it back to 1 in its own first frame.
    level.game->PauseGame();
    level.game->MainMenuExit(0);
    level.frames(2);
    EXPECT_EQ(level.runtime.scene()->name(), "Empty");
    EXPECT_FLOAT_EQ(level.runtime.timeScale(), 0.0f);
}

TEST(MainMenuExit, PaysPicturesTimesTheRateTimesTheMultiplierRoundedHalfToEven) {
    const struct {
        int enemyMode, difficulty;  // the multiplier comes from the difficulty (0 for an unknown group)
        int pictures, type, xp;
    } cases[] = {
        {0, 0, 5, 1, 500},  // x1
        {0, 0, 5, 2, 1250},
        {0, 1, 3, 1, 450},  // x1.5
        {0, 3, 1, 1, 12},   // x0.125: 12.5 rounds down to even
        {0, 3, 3, 1, 38},   // 37.5 rounds up to even
        {0, 0, 0, 2, 0},
        {7, 0, 5, 1, 0},    // no group: the multiplier stays 0
    };
    for (const auto& c : cases) {
        // The ids must be in the store before the level loads, because the multiplier is chosen
        // during loading.
        GameLevel level([&](Runtime& rt) {
            rt.settings().setInt(kEnemyMode, c.enemyMode);
            rt.settings().setInt(kGameDifficulty, c.difficulty);
        });
        ASSERT_TRUE(level.ready()) << level.problems;
        level.game->m_currenPicturestCount = c.pictures;
        // No frame has run yet, so the multiplier must already be in place when loading ends.
        level.game->MainMenuExit(c.type);
        EXPECT_EQ(level.runtime.settings().getInt(kPlusXP), c.xp)
            << c.pictures << " pictures, type " << c.type << ", difficulty " << c.difficulty;
    }
}

// The way back in is by the level's name, through the loading scene (on the shipped Floor1
// in TryAgainTest); a level the loader could not find by its name stays, paying nothing.
TEST(TryAgain, ALevelTheLoadingSceneCannotFindStaysAndPaysNothing) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->m_currenPicturestCount = 4;
    level.game->TryAgain(2);
    level.frames(1);
    EXPECT_EQ(level.runtime.scene()->name(), "GameTestLevel");
    // Neither XP nor a target level may be stored: the refusal has to come before anything is
    // written.
    EXPECT_FALSE(level.runtime.settings().hasKey(kXP));
    EXPECT_FALSE(level.runtime.settings().hasKey(kGameLevel));
    EXPECT_EQ(log::countOf("game: TryAgain: 'GameTestLevel' is no scene the loading scene can load; the game stays"), 1);
}

TEST(MainMenuExit, XPThatIsNoUsableNumberIsLoggedNotPaid) {
    // Empties the log so that the count at the end covers these three calls alone.
    log::clearRecent();
    // The product is far beyond an int, so the result stops at the largest int instead of wrapping
    // round.
    EXPECT_EQ(earnedXP(std::numeric_limits<int>::max(), 250, 1.0f), std::numeric_limits<int>::max());
    EXPECT_EQ(earnedXP(3, 100, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(earnedXP(3, 100, std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
    // Three calls give four lines, so a single call can report more than one bad value.
    EXPECT_EQ(log::recent().size(), 4u) << "one line for each thing out of range";
}

}  // namespace
}  // namespace gloam::test
