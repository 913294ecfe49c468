/*
 * Drives the game object directly through picture effects, picture counting and the view through a
 * monster's eyes, and checks the outcome. Each scenario builds a fresh level, stops at once if it
 * is not ready, makes its calls, then reads public fields, internal state looked up by name, scene
 * object activity and the log. The effect and eyes tests use two level types that start with
 * monster group 1 unless told otherwise. Many checks run without stepping a frame after the call,
 * so they see what the call itself did; frames are stepped only where labels or timing matter.
 */
#include "PicturesTestSupport.h"

#include "game/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"

#include <set>

namespace gloam::test {
namespace {

// Group 1: monsters A and B take part; C stays out.
void twoMonsters(Runtime& r) { r.settings().setInt(kEnemyMode, 1); }

// The two queries are not opposites: with only A's flag set, both everyoneSees() and !anyoneSees()
// are false. Tests ask everyoneSees() for "set" and !anyoneSees() for "cleared", so a half-done
// change fails either way.
struct EffectsLevel : PlayingLevel {
    EffectsLevel() : PlayingLevel(twoMonsters) {}
    effectType current() const { return state<effectType>("m_currentEffect"); }
    bool everyoneSees() const { return monster("A").alwaysSeePlayer && monster("B").alwaysSeePlayer; }
    bool anyoneSees() const { return monster("A").alwaysSeePlayer || monster("B").alwaysSeePlayer; }
};

// A Null picture clears the lasting flags, which are always-see and unlimited stamina. What an
// effect has already handed out, a pill or a search, stays.
TEST(SetEffect, EachEffectActsAndTheNextPictureUndoesWhatLasts) {
    const struct {
        effectType effect;
        // What the effect shows right after it is set, and after a Null picture ends it.
        std::function<bool(EffectsLevel&)> applied;
        std::function<bool(EffectsLevel&)> afterNull;
    } cases[] = {
        {effectType::Null, [](EffectsLevel& l) { return !l.anyoneSees() && !l.player->m_unlimitedStamina && l.game->m_eyesCount == 0; },
         [](EffectsLevel& l) { return !l.anyoneSees() && l.game->m_eyesCount == 0; }},
        {effectType::EnemyCall,
         [](EffectsLevel& l) {
             // Exact equality of positions is fair here because no frame runs between SetEffect
             // and this check, so the player has not moved since the call.
             const Vec3 at = l.player->transform().position();
             return l.monster("A").searchPlayer && l.monster("B").searchPlayer && !l.monster("C").searchPlayer &&
                    stateOf<Vec3>(l.monster("A"), "lastSawPoint") == at && stateOf<Vec3>(l.monster("B"), "lastSawPoint") == at;
         },
         // A call acts once: the monsters go on searching.
         [](EffectsLevel& l) { return l.monster("A").searchPlayer && l.monster("B").searchPlayer; }},
        {effectType::EnemyAlwaysSeePlayer, [](EffectsLevel& l) { return l.everyoneSees() && !l.monster("C").alwaysSeePlayer; },
         [](EffectsLevel& l) { return !l.anyoneSees(); }},
        {effectType::UnlimitedStamina, [](EffectsLevel& l) { return l.player->m_unlimitedStamina; },
         [](EffectsLevel& l) { return !l.player->m_unlimitedStamina; }},
        {effectType::AddEyePills, [](EffectsLevel& l) { return l.game->m_eyesCount == 1; },
         [](EffectsLevel& l) { return l.game->m_eyesCount == 1; }},
    };
    for (const auto& c : cases) {
        // A new level for each case keeps results from leaking: the pill case expects a count of
        // exactly 1, and searches started by a call would outlive it.
        EffectsLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        ASSERT_EQ(level.chosen(), (std::vector<std::string>{"A", "B"}));
        const int effect = static_cast<int>(c.effect);
        level.game->SetEffect(c.effect);
        EXPECT_EQ(level.current(), c.effect) << effect;
        EXPECT_TRUE(c.applied(level)) << effect;
        level.game->SetEffect(effectType::Null);
        EXPECT_EQ(level.current(), effectType::Null) << effect;
        EXPECT_TRUE(c.afterNull(level)) << effect;
    }
}

// Setting the same effect twice is not a no-op. The clearing has to come before the setting; the
// other way round, the flags would end up false.
TEST(SetEffect, ASecondAlwaysSeePictureFirstClearsTheFlagsAndResetsThePatrols) {
    EffectsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->SetEffect(effectType::EnemyAlwaysSeePlayer);
    level.seconds(0.5f);
    // The monsters hunt the player they always see.
    for (const char* name : {"A", "B"}) level.monster(name).searchPlayer = true;

    // No frame follows this call, so the reset values below cannot yet have been overwritten by
    // the monsters' own patrol or search.
    level.game->SetEffect(effectType::EnemyAlwaysSeePlayer);
    for (const char* name : {"A", "B"}) {
        Enemy& m = level.monster(name);
        EXPECT_FALSE(m.searchPlayer) << name << ": the patrol was reset between the two";
        EXPECT_EQ(stateOf<int>(m, "wpID"), -1) << name;
        EXPECT_EQ(stateOf<Vec3>(m, "lastSawPoint"), Vec3(0.0f)) << name;
        EXPECT_TRUE(m.alwaysSeePlayer) << name << ": and the flag is set again";
    }
    EXPECT_EQ(level.current(), effectType::EnemyAlwaysSeePlayer);
}

// The set comparison works both ways: an effect never drawn fails it, and so does one outside the
// list, including Random or RandomBad itself.
TEST(SetEffect, RandomActsAsOneOfTheFourAndRandomBadOnlyHelpsTheMonsters) {
    const struct {
        effectType effect;
        std::set<effectType> drawn;
    } cases[] = {
        {effectType::Random,
         {effectType::AddEyePills, effectType::EnemyAlwaysSeePlayer, effectType::EnemyCall, effectType::UnlimitedStamina}},
        {effectType::RandomBad, {effectType::EnemyAlwaysSeePlayer, effectType::EnemyCall}},
    };
    for (const auto& c : cases) {
        EffectsLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        std::set<effectType> seen;
        int pills = 0;
        // Sixty draws make a missed effect very unlikely: if the four were equally likely, a given
        // one would be absent with a chance of 0.75^60, about 3 in 100 million. All draws share
        // one level, so the checks inside also show that each draw ends the flags of the one
        // before.
        for (int i = 0; i < 60; ++i) {
            level.game->SetEffect(c.effect);
            const effectType now = level.current();
            seen.insert(now);
            if (now == effectType::AddEyePills) ++pills;
            // The drawn effect acts as itself.
            EXPECT_EQ(level.player->m_unlimitedStamina, now == effectType::UnlimitedStamina);
            EXPECT_EQ(level.everyoneSees(), now == effectType::EnemyAlwaysSeePlayer);
        }
        EXPECT_EQ(seen, c.drawn) << static_cast<int>(c.effect) << ": never left as the current effect";
        // Pills add up over the draws and no later effect takes them back, so the count equals the
        // number of AddEyePills draws, which is 0 for RandomBad.
        EXPECT_EQ(level.game->m_eyesCount, pills);
    }
}

// Unlimited stamina is set first so that there is something to lose: the unknown value must be
// turned down before the running effect is cleared.
TEST(SetEffect, AValueThatIsNoEffectChangesNothing) {
    EffectsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->SetEffect(effectType::UnlimitedStamina);
    level.game->SetEffect(static_cast<effectType>(9));
    EXPECT_EQ(level.current(), effectType::UnlimitedStamina);
    EXPECT_TRUE(level.player->m_unlimitedStamina);
    EXPECT_EQ(log::countOf("game: picture effect 9 is no effect; the effect in force stays"), 1);
}

TEST(PictureCount, EachPictureCountsWithoutLimitAndTheIconIsReplacedOnRequest) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.frames(1);
    TextLabel& counter = *level.game->m_currentPapersCountText;
    EXPECT_EQ(counter.text(), "0/5");
    // No frame is stepped after these calls, so the counter label is rewritten by AddPaperPicture
    // itself, unlike the pill label, which waits for a frame.
    for (int i = 0; i < 6; ++i) level.game->AddPaperPicture();
    EXPECT_EQ(level.game->m_currenPicturestCount, 6);
    EXPECT_EQ(counter.text(), "6/5") << "no upper limit";

    Sprite icon("NextIcon");
    level.game->m_nextPicture = &icon;
    EXPECT_EQ(level.game->m_currentPicture->sprite, nullptr) << "counting leaves the icon";
    level.game->ChangePaperPictureIcon();
    EXPECT_EQ(level.game->m_currentPicture->sprite, &icon);
}

// The monster-eyes view.

struct EyesLevel : PlayingLevel {
    explicit EyesLevel(const std::function<void(Runtime&)>& prepare = twoMonsters) : PlayingLevel(prepare) {}
    bool watching() const { return state<bool>("m_isOnEnemyEyesView"); }
    bool headCamera(const char* name) const { return monster(name).m_enemyHeadCamera->activeSelf(); }
    // True only when every sign of the normal view agrees: state, player lock, panels and cameras.
    // A paused game fails it too, because the player is locked then.
    bool ownView() const {
        return !watching() && !player->locked && active("UI/Controls") && !active("UI/EyesPanel") &&
               active("Player/Body/PlayerCamera") && !headCamera("A") && !headCamera("B");
    }
};

TEST(SetEnemyEyes, WithoutPillsNothingHappens) {
    EyesLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.ownView());
    EXPECT_EQ(level.game->m_eyesCount, 0);
}

TEST(SetEnemyEyes, APillIsSpentOnEnteringAndTheNearestMonsterLooks) {
    EyesLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    // B is nearer the player than A.
    level.monster("A").transform().setPosition(Vec3(-6, 0, 24));
    // A comes before B in the chosen list, so B's camera being on shows that distance decides and
    // not order.
    level.monster("B").transform().setPosition(Vec3(2, 0, 20));
    level.game->AddEyePills(1);
    // This frame puts "1" on the label, which the check for a late update below relies on.
    level.frames(1);
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.watching());
    EXPECT_EQ(level.game->m_eyesCount, 0);
    EXPECT_TRUE(level.player->locked);
    EXPECT_FALSE(level.active("UI/Controls"));
    EXPECT_TRUE(level.active("UI/EyesPanel"));
    EXPECT_FALSE(level.active("Player/Body/PlayerCamera"));
    EXPECT_TRUE(level.headCamera("B"));
    EXPECT_FALSE(level.headCamera("A"));
    EXPECT_EQ(level.game->m_eyesPillsCountText->text(), "1") << "the label follows on the next frame";
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesPillsCountText->text(), "0");

    // The same method enters and leaves. This call ends the view without touching the count; the
    // next one would enter again but finds 0 pills.
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.ownView()) << "the second call leaves";
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.ownView()) << "no pill left";
}

TEST(SetEnemyEyes, OfTwoMonstersEquallyNearTheEarlierLooks) {
    EyesLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    const Vec3 p = level.player->transform().position();
    // The offsets differ only in the sign of x, so both squared distances are 9 + 1 + 64 = 74. On
    // such a tie a later monster does not replace the one already found.
    level.monster("A").transform().setPosition(p + Vec3(-3, -1, 8));
    level.monster("B").transform().setPosition(p + Vec3(3, -1, 8));
    level.game->m_eyesCount = 1;
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.headCamera("A"));
    EXPECT_FALSE(level.headCamera("B"));
}

// A locked player sends the call down the leaving path, whatever did the locking. Two pills are on
// hand, so the unchanged count shows that entering was not tried.
TEST(SetEnemyEyes, WhileThePlayerIsLockedOtherwiseItLeavesEvenWithoutTheView) {
    EyesLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->m_eyesCount = 2;
    level.game->PauseGame();
    ASSERT_TRUE(level.player->locked);
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.ownView()) << "unlocked, with the normal controls and camera";
    EXPECT_EQ(level.game->m_eyesCount, 2) << "no pill spent";
}

// The search for a monster has to come before the pill is spent and the player locked, or the
// player would pay for a view that cannot open.
TEST(SetEnemyEyes, WithoutMonstersThePillIsKeptAndTheOwnViewStays) {
    // Group 7 matches no record: the game has no monsters.
    EyesLevel level([](Runtime& r) { r.settings().setInt(kEnemyMode, 7); });
    ASSERT_TRUE(level.ready()) << level.problems;
    ASSERT_TRUE(level.game->enemy.empty());
    level.game->m_eyesCount = 1;
    level.game->SetEnemyEyes();
    EXPECT_TRUE(level.ownView());
    EXPECT_EQ(level.game->m_eyesCount, 1);
    EXPECT_EQ(log::countOf("game: no monster takes part in this game; there are no eyes to watch through and the pill is kept"), 1);
}

TEST(SetEnemyEyes, OnePillWatchesForTheWatchTimeInScaledSeconds) {
    EyesLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->m_maxWatchTime = 2.0f;
    level.game->m_eyesCount = 1;
    level.game->SetEnemyEyes();
    level.seconds(1.0f);
    // A pause holds the budget.
    level.game->PauseGame();
    // Five seconds is more than the whole 2 s budget, so the view would be over by the resume if
    // paused time counted.
    level.seconds(5.0f);
    level.game->PauseGame();
    EXPECT_TRUE(level.watching());
    EXPECT_FALSE(level.player->locked) << "resuming unlocks the player; the view stays";
    level.seconds(0.9f);
    EXPECT_TRUE(level.watching()) << "1.9 s watched";
    // Watched time is now 1.0 + 0.9 + 0.2 = 2.1 s, past the limit of 2. The view closes by itself,
    // with no second SetEnemyEyes call and although the player was already unlocked by the resume.
    level.seconds(0.2f);
    EXPECT_TRUE(level.ownView()) << "2 s spent";
    EXPECT_FLOAT_EQ(level.state<float>("m_currentWatchTime"), 0.0f);
}

}  // namespace
}  // namespace gloam::test
