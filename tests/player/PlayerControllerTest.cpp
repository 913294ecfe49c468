/*
 * Drives the player controller through simulated input in a test level and checks movement,
 * crouching, stamina, looking, breathing and footsteps. Tests set axes or buttons, run whole
 * frames at 60 a second, then read the controller, mover, animators, audio and stored settings. An
 * axis keeps its value until it is set again, so one call covers many frames. Tables that need a
 * clean start call reload() for each row and use the level it returns. The last test takes another
 * road, from an input script to the text of a state dump.
 */
#include "PlayerTestSupport.h"

#include "game/Prefs.h"
#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"
#include "platform/physics/BoxCollider.h"

#include <cstdlib>
#include <set>

namespace gloam::test {
namespace {

float sinDeg(float d) { return std::sin(glm::radians(d)); }
float cosDeg(float d) { return std::cos(glm::radians(d)); }

// Steps frame by frame, collecting the clips of every new step one-shot heard meanwhile.
std::vector<std::string> stepsDuring(PlayerLevel& l, float seconds) {
    // A voice stays in the list for as long as it sounds, so its id is remembered and its clip is
    // counted once, not once a frame.
    std::set<uint64_t> seen;
    std::vector<std::string> names;
    // Rounds instead of truncating: 1.5 seconds must give 90 frames even if the division lands
    // just below that.
    const int n = static_cast<int>(std::lround(seconds / PlayerLevel::kFrame));
    for (int i = 0; i < n; ++i) {
        l.frames(1);
        for (const Voice& v : AudioWorld::of(*l.scene)->voices())
            if (v.kind == VoiceKind::EmitterOneShot && v.emitter == l.player->AS.handle() && seen.insert(v.id).second)
                names.push_back(v.clip->name());
    }
    return names;
}

// Matches at position 0 only. An empty list passes, so callers also check how many names they got.
bool allStartWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& n : names)
        if (n.rfind(prefix, 0) != 0) return false;
    return true;
}

using PlayerControllerTest = PlayerLevelTest;

// Each mode is measured over two seconds after one second of settling, so walking covers 5 units,
// running 10 and crouching 2.4. The head bob plays at a third of the speed, for example 2.5 / 3 =
// 0.83 when walking. Run mode and speed are separate: crouching keeps 1.2 even with the run flag
// set.
TEST_F(PlayerControllerTest, MovesAtTheSpeedOfItsModeWithTheHeadBobFollowing) {
    const struct {
        const char* mode;
        std::vector<const char*> presses;
        float speed;
        bool running, crouched;
    } cases[] = {
        {"walk", {}, 2.5f, false, false},
        {"run", {"Run"}, 5.0f, true, false},
        {"crouch", {"Crouch"}, 1.2f, false, true},
        {"run while crouched keeps the crouched speed", {"Crouch", "Run"}, 1.2f, true, true},
    };
    for (const auto& c : cases) {
        PlayerLevel& l = reload();
        for (const char* b : c.presses) l.tap(b);
        l.axis("Vertical", 1.0f);
        l.seconds(1.0f);
        const Vec3 start = l.position();
        l.seconds(2.0f);
        const Vec3 moved = l.position() - start;
        EXPECT_NEAR(moved.z, c.speed * 2.0f, c.speed * 0.02f) << c.mode;
        EXPECT_NEAR(moved.x, 0.0f, 0.01f) << c.mode;
        EXPECT_EQ(l.player->currentMoveSpeed(), c.speed) << c.mode;
        EXPECT_EQ(l.player->m_running, c.running) << c.mode;
        EXPECT_TRUE(l.player->playerMoving) << c.mode;
        EXPECT_TRUE(l.bob->isPlaying("PlayerWalkBob")) << c.mode;
        EXPECT_NEAR(l.bob->speed("PlayerWalkBob"), c.speed / 3.0f, 0.01f) << c.mode;
        // The forward speed shows up in DirectionX, not DirectionY, which stays near 0 when just
        // the Vertical axis is held.
        EXPECT_NEAR(l.body->getFloat("DirectionX"), c.speed, 0.02f) << c.mode;
        EXPECT_NEAR(l.body->getFloat("DirectionY"), 0.0f, 0.01f) << c.mode;
        EXPECT_EQ(l.body->getBool("Run"), c.running) << c.mode;
        EXPECT_EQ(l.body->getBool("Crouch"), c.crouched) << c.mode;

        l.axis("Vertical", 0.0f);
        l.seconds(0.3f);
        EXPECT_FALSE(l.player->playerMoving) << c.mode;
        EXPECT_TRUE(l.bob->isPlaying("PlayerIdleBob")) << c.mode;
    }
}

TEST_F(PlayerControllerTest, TheAxisPairIsNotNormalised) {
    PlayerLevel& l = *level;
    l.axis("Vertical", 1.0f);
    l.axis("Horizontal", 1.0f);
    l.seconds(0.5f);
    const Vec3 start = l.position();
    l.seconds(1.0f);
    // Both axes at full give a vector of length 1.414, so the diagonal covers 2.5 x 1.414 = 3.54
    // in a second, more than walking straight.
    EXPECT_NEAR(glm::length(l.position() - start), 2.5f * std::sqrt(2.0f), 0.06f);
}

TEST_F(PlayerControllerTest, CrouchingBlendsTheCapsuleDownAndKeepsItsBottomOnTheFloor) {
    PlayerLevel& l = *level;
    // World height of the capsule's lowest point: the position plus the centre's offset, less half
    // the height.
    const float bottom = l.position().y + l.mover->center.y - l.mover->height * 0.5f;
    l.tap("Crouch");
    ASSERT_TRUE(l.player->crouch);
    l.frames(1);
    // One frame of the blend at lerpSpeed 10: a sixth of the way.
    EXPECT_NEAR(l.mover->height, 1.8f + (1.0f - 1.8f) / 6.0f, 1e-4f);
    // A sixth of the remaining way each frame leaves far less than 0.001 of the 0.8 after sixty
    // frames.
    l.seconds(1.0f);
    EXPECT_NEAR(l.mover->height, 1.0f, 1e-3f);
    // The height drops by 0.8, so the centre must drop by half of that. At the end the bottom is
    // -0.4 - 0.5 = -0.9 from the position, as it was at 1.8 / 2 when standing.
    EXPECT_NEAR(l.mover->center.y, -0.4f, 1e-3f);
    EXPECT_NEAR(l.camera->localPosition().y, -0.1f, 1e-3f);
    EXPECT_NEAR(l.position().y + l.mover->center.y - l.mover->height * 0.5f, bottom, 0.01f);
    EXPECT_EQ(l.player->currentMoveSpeed(), 1.2f);
}

TEST_F(PlayerControllerTest, StandingUpNeedsHeadroomAboveTheStandingHeight) {
    const struct {
        const char* where;
        float x;
        bool stands;
    } cases[] = {
        {"nothing above (headroom 3)", 0.0f, true},
        {"under the low ceiling", 10.0f, false},
        {"under the high ceiling", 20.0f, true},
    };
    for (const auto& c : cases) {
        // Crouches in the open and is then moved under the ceiling, since a standing capsule might
        // not fit there. The few frames after the teleport come before the press that asks to
        // stand.
        PlayerLevel& l = reload();
        l.tap("Crouch");
        l.seconds(1.0f);
        l.teleport(Vec3(c.x, l.position().y, 0.0f));
        l.frames(5);
        l.tap("Crouch");
        l.seconds(1.0f);
        // A refused press leaves everything crouched: the flag, the height of 1.0 and the speed of
        // 1.2.
        EXPECT_EQ(!l.player->crouch, c.stands) << c.where;
        EXPECT_NEAR(l.mover->height, c.stands ? 1.8f : 1.0f, 1e-3f) << c.where;
        EXPECT_EQ(l.player->currentMoveSpeed(), c.stands ? 2.5f : 1.2f) << c.where;
    }
}

TEST_F(PlayerControllerTest, StandingUpWhileInRunModeRuns) {
    PlayerLevel& l = *level;
    l.tap("Crouch");
    l.tap("Run");
    EXPECT_TRUE(l.player->m_running);
    EXPECT_TRUE(l.runIndicator->activeSelf());
    EXPECT_EQ(l.player->currentMoveSpeed(), 1.2f);
    // Standing up needs no second Run press, because the run mode chosen while crouched takes
    // effect by itself.
    l.tap("Crouch");
    EXPECT_EQ(l.player->currentMoveSpeed(), 5.0f);
}

// Stamina goes down only when run mode, a standing player, real speed and a limited supply come
// together. In each other row it recovers, even with the run flag set.
TEST_F(PlayerControllerTest, RunningSpendsStaminaOnlyWhenFastAndStanding) {
    const struct {
        const char* what;
        std::vector<const char*> presses;
        Vec2 axes;  // Horizontal, Vertical
        bool unlimited;
        bool spends;
    } cases[] = {
        {"running in the open", {"Run"}, {0, 1}, false, true},
        // Pressed against the wall behind the start, sliding along it at 0.3 x 5 = 1.5 a second.
        {"running along a wall, slower than 3.5", {"Run"}, {0.3f, -1}, false, false},
        {"running crouched", {"Crouch", "Run"}, {0, 1}, false, false},
        {"walking", {}, {0, 1}, false, false},
        {"running with unlimited stamina", {"Run"}, {0, 1}, true, false},
    };
    for (const auto& c : cases) {
        PlayerLevel& l = reload();
        l.player->m_unlimitedStamina = c.unlimited;
        for (const char* b : c.presses) l.tap(b);
        l.axis("Horizontal", c.axes.x);
        l.axis("Vertical", c.axes.y);
        l.seconds(1.5f);
        // Set after the warm-up, so the next second starts from a known value at a steady speed:
        // 50 - 20 = 30 when spending, 50 + 8 = 58 when recovering.
        l.player->m_stamina = 50.0f;
        l.seconds(1.0f);
        // 20 a second spent, or 8 a second recovered.
        EXPECT_NEAR(l.player->m_stamina, c.spends ? 30.0f : 58.0f, 0.2f) << c.what;
        EXPECT_NEAR(l.bar->fillAmount(), l.player->m_stamina / 100.0f, 0.005f) << c.what;
        // Rows that use Run press it last, so the last press tells whether run mode is expected.
        // The empty check must come first, as back() on an empty vector is undefined, and the
        // std::string makes the comparison go by text and not by pointer.
        EXPECT_EQ(l.player->m_running, !c.presses.empty() && c.presses.back() == std::string("Run")) << c.what;
    }
}

TEST_F(PlayerControllerTest, ExhaustionStopsTheRunUntilStaminaIsFullAgain) {
    PlayerLevel& l = *level;
    // Refilling from empty takes 40 / 20 = 2 seconds. The refused press has to fall within that
    // time, and the final checks, 2.5 seconds after exhaustion is first seen, have to fall after
    // it.
    l.player->m_staminaConsumptionSpeed = 100.0f;
    l.player->m_staminaRecoverySpeed = 20.0f;
    l.player->m_maxStamina = 40.0f;
    l.tap("Run");
    l.axis("Vertical", 1.0f);
    l.seconds(1.5f);

    EXPECT_TRUE(l.player->exhausted());
    EXPECT_FALSE(l.player->m_running);
    EXPECT_FALSE(l.runIndicator->activeSelf());
    EXPECT_EQ(l.bar->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(l.player->currentMoveSpeed(), 2.5f);
    // Exhaustion ends the run but not the movement: with the axis still held, the player goes on
    // at walking speed.
    EXPECT_NEAR(glm::length(l.mover->velocity()), 2.5f, 0.01f);

    // Presses are refused while exhausted: run mode stays off.
    l.seconds(1.0f);
    l.tap("Run");
    EXPECT_FALSE(l.player->m_running);
    EXPECT_FALSE(l.runIndicator->activeSelf());
    EXPECT_EQ(l.player->currentMoveSpeed(), 2.5f);
    EXPECT_EQ(l.bar->color, (Color{1, 0, 0, 1}));

    l.seconds(1.5f);
    EXPECT_FALSE(l.player->exhausted());
    EXPECT_EQ(l.bar->color, (Color{0, 1, 0, 1}));
    // The bar is a share of 100, whatever the maximum.
    EXPECT_NEAR(l.bar->fillAmount(), 0.4f, 0.01f);
    l.tap("Run");
    EXPECT_TRUE(l.player->m_running);
    EXPECT_TRUE(l.runIndicator->activeSelf());
    EXPECT_EQ(l.player->currentMoveSpeed(), 5.0f);
}

TEST_F(PlayerControllerTest, HoldingRunHoldRunsWhileHeldBesideTheToggle) {
    PlayerLevel& l = *level;
    Input& in = l.runtime.input();
    l.axis("Vertical", 1.0f);
    // Stays down until releaseButton, so many frames pass with the button held.
    in.pressButton("RunHold");
    l.frames(1);
    EXPECT_TRUE(l.player->m_running);
    EXPECT_TRUE(l.runIndicator->activeSelf());
    EXPECT_EQ(l.player->currentMoveSpeed(), 5.0f);
    l.seconds(0.5f);
    EXPECT_TRUE(l.player->m_running) << "held, it keeps running (no toggle per frame)";
    in.releaseButton("RunHold");
    l.frames(1);
    EXPECT_FALSE(l.player->m_running) << "let go, it walks";
    EXPECT_EQ(l.player->currentMoveSpeed(), 2.5f);

    // The toggle stays a toggle: letting go of a hold that never ran does not stop it.
    l.tap("Run");
    // Run mode is already on from the toggle, so this hold starts nothing and its release must end
    // nothing.
    in.pressButton("RunHold");
    l.frames(2);
    in.releaseButton("RunHold");
    l.frames(2);
    EXPECT_TRUE(l.player->m_running);
    l.tap("Run");
    EXPECT_FALSE(l.player->m_running);

    // Let go while the player is locked (a pause): the run ends at the next free frame.
    in.pressButton("RunHold");
    l.frames(1);
    l.player->locked = true;
    // The release is three frames old when the lock lifts, so a controller that acted just on the
    // moment of release would miss it and run on.
    in.releaseButton("RunHold");
    l.frames(3);
    l.player->locked = false;
    l.frames(1);
    EXPECT_FALSE(l.player->m_running);
}

TEST_F(PlayerControllerTest, AHeldRunStopsWhenExhaustedAndGoesOnOnceTheStaminaIsBack) {
    PlayerLevel& l = *level;
    // Refilling from empty takes 40 / 40 = 1 second, well within the loop's limit of 180 frames,
    // or three seconds.
    l.player->m_staminaConsumptionSpeed = 100.0f;
    l.player->m_staminaRecoverySpeed = 40.0f;
    l.player->m_maxStamina = 40.0f;
    l.axis("Vertical", 1.0f);
    l.runtime.input().pressButton("RunHold");
    l.seconds(1.5f);
    EXPECT_TRUE(l.player->exhausted());
    EXPECT_FALSE(l.player->m_running);
    int frames = 0;
    // Stops at the first frame with stamina back. The frame limit turns a player who never
    // recovers into a failed assertion instead of an endless loop.
    for (; l.player->exhausted() && frames < 180; ++frames) {
        l.frames(1);
        if (l.player->exhausted()) {
            EXPECT_FALSE(l.player->m_running) << "no run while exhausted";
        }
    }
    ASSERT_FALSE(l.player->exhausted());
    // One more frame is allowed for the held button to start the run again, without a new press.
    l.frames(1);
    EXPECT_TRUE(l.player->m_running) << "still held: it runs on once the stamina is back";
}

TEST_F(PlayerControllerTest, PitchStopsOnItsLimitsAndYawHasNone) {
    PlayerLevel& l = *level;
    // Mouse axis 1 at mouseSensetivity 60 and 60 frames a second: 2 degrees a frame.
    const struct {
        float mouseY;
        int frames;
        float pitch;  // accumulated, positive up
    } steps[] = {
        {1.0f, 10, 20.0f},
        {1.0f, 60, 80.0f},    // passes the upper limit and stays on it
        {-1.0f, 30, 20.0f},
        {-1.0f, 100, -80.0f}, // and the lower one
    };
    // The third step shows that the stored pitch itself is limited. After 10 + 60 frames an
    // unlimited sum would be 140 and 60 degrees down would give 80, but from the limit of 80 the
    // result is 20.
    for (const auto& s : steps) {
        l.axis("Mouse Y", s.mouseY);
        l.frames(s.frames);
        EXPECT_NEAR(l.player->pitchInput(), s.pitch, 1e-3f) << s.pitch;
        EXPECT_NEAR(l.camera->forward().y, sinDeg(s.pitch), 1e-4f) << s.pitch;
    }
    l.axis("Mouse Y", 0.0f);
    l.axis("Mouse X", 1.0f);
    // Sixty frames at 2 degrees turn the player by 120. The 150 after that add 300, and 420 - 360
    // = 60 is the heading expected below.
    l.frames(60);
    Vec3 f = l.player->transform().forward();
    EXPECT_NEAR(f.x, sinDeg(120), 1e-3f);
    EXPECT_NEAR(f.z, cosDeg(120), 1e-3f);
    l.frames(150);  // 420 degrees in all
    f = l.player->transform().forward();
    EXPECT_NEAR(f.x, sinDeg(60), 1e-3f);
    EXPECT_NEAR(f.z, cosDeg(60), 1e-3f);
    EXPECT_NEAR(l.camera->forward().y, sinDeg(-80), 1e-3f) << "turning keeps the pitch";
}

// Walks for a second first, then freezes with the move axis held and the mouse axes pushed, so
// input is pending that must have no effect. Position, both rotations, stamina, stance and capsule
// height have to stay as they were.
TEST_F(PlayerControllerTest, NothingMovesWhilePausedOrFrozen) {
    enum class Freeze { TimeScaleZero, Locked, LockedByDying };
    const struct {
        const char* what;
        Freeze freeze;
    } cases[] = {
        {"time scale 0", Freeze::TimeScaleZero},
        {"locked", Freeze::Locked},
        {"lockedByDying", Freeze::LockedByDying},
    };
    for (const auto& c : cases) {
        PlayerLevel& l = reload();
        l.player->m_stamina = 50.0f;
        l.axis("Vertical", 1.0f);
        l.seconds(1.0f);
        // Lifted off the floor: a frozen player gets no move, so no gravity either.
        l.teleport(l.position() + Vec3(0, 1, 0));
        switch (c.freeze) {
            case Freeze::TimeScaleZero: l.runtime.setTimeScale(0.0f); break;
            case Freeze::Locked: l.player->locked = true; break;
            case Freeze::LockedByDying: l.player->lockedByDying = true; break;
        }
        l.axis("Mouse X", 1.0f);
        l.axis("Mouse Y", 1.0f);
        const Vec3 position = l.position();
        const Quat body = l.player->transform().rotation();
        const Quat camera = l.camera->rotation();
        const float stamina = l.player->m_stamina;
        l.seconds(1.0f);
        // The crouch press is tried in the two locked cases, where time still runs.
        if (c.freeze != Freeze::TimeScaleZero) l.tap("Crouch");
        EXPECT_LT(glm::length(l.position() - position), 1e-4f) << c.what;
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(l.player->transform().rotation(), body)), 1.0f, 1e-6f) << c.what;
        EXPECT_NEAR(std::abs(glm::dot(l.camera->rotation(), camera)), 1.0f, 1e-6f) << c.what;
        // An exact match: a frozen player neither spends stamina nor recovers any.
        EXPECT_EQ(l.player->m_stamina, stamina) << c.what;
        EXPECT_FALSE(l.player->crouch) << c.what;
        EXPECT_NEAR(l.mover->height, 1.8f, 1e-4f) << c.what;
        if (c.freeze != Freeze::TimeScaleZero) {
            EXPECT_NEAR(l.body->getFloat("DirectionX"), 0.0f, 0.01f) << c.what << ": the body animator comes to rest";
        }
    }
}

// The volume rises by 0.5 a second and stops at exactly 1 after two, so the third second adds
// nothing. It falls more slowly, at 0.15 a second: 1 - 2 x 0.15 = 0.7.
TEST_F(PlayerControllerTest, BreathingFadesInWhileSeenAndOutAfter) {
    PlayerLevel& l = *level;
    EXPECT_EQ(l.breath->volume(), 0.0f);
    l.player->m_enemySeePlayer = true;
    l.seconds(1.0f);
    EXPECT_NEAR(l.breath->volume(), 0.5f, 0.01f);
    l.seconds(2.0f);
    EXPECT_EQ(l.breath->volume(), 1.0f);
    l.player->m_enemySeePlayer = false;
    l.seconds(2.0f);
    EXPECT_NEAR(l.breath->volume(), 0.7f, 0.01f);
}

TEST_F(PlayerControllerTest, FootstepsSkipTheFirstClipAndFollowTheWoodKey) {
    const struct {
        const char* what;
        bool stored;
        int wood;
        const char* set;  // nullptr: silent
    } cases[] = {
        {"key absent", false, 0, "synth/footstep"},
        {"0", true, 0, "synth/footstep"},
        {"1", true, 1, "synth/woodstep"},
        {"2", true, 2, nullptr},
        {"-1", true, -1, nullptr},
    };
    PlayerLevel& l = *level;
    for (const auto& c : cases) {
        // The rows share one level, and the exact count of 40 below leaves no room for a step from
        // the row before.
        l.player->AS->stop();
        if (c.stored) l.runtime.settings().setInt(kWood, c.wood);
        else l.runtime.settings().deleteKey(kWood);
        // Forty picks make it very unlikely that one of the three allowed clips never turns up, if
        // the choice is even.
        for (int i = 0; i < 40; ++i) l.player->FootStepPlay();
        l.frames(1);
        const std::vector<std::string> heard = l.stepsHeard();
        if (!c.set) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.size(), 40u) << c.what;
        const std::string prefix = c.set;
        EXPECT_TRUE(allStartWith(heard, prefix)) << c.what;
        const std::set<std::string> distinct(heard.begin(), heard.end());
        // Sets drop the repeats, so this asks for clips 2, 3 and 4 each at least once and for no
        // other.
        EXPECT_EQ(distinct, (std::set<std::string>{prefix + "2", prefix + "3", prefix + "4"})) << c.what;
        EXPECT_NEAR(l.player->AS->volume(), 2.5f / 6.0f, 1e-5f) << c.what << ": volume is the speed over 6";
    }
}

TEST_F(PlayerControllerTest, TheWoodVolumeSwitchesTheStepsWhileThePlayerIsInside) {
    PlayerLevel& l = *level;
    // Anything but the player leaves the key alone.
    SceneObject& crate = l.scene->createObject("Crate");
    // Inside the wood volume's x range, so it would switch the key if the volume answered to
    // anything that touches it.
    crate.transform().setPosition(Vec3(-10, 1, 2));
    crate.addComponent<BoxCollider>();
    l.frames(5);
    EXPECT_FALSE(l.runtime.settings().hasKey(kWood));

    // Strafing left at 2.5 a second: into the volume (x -13 .. -7) and out of its far side.
    l.axis("Horizontal", -1.0f);
    // 3.4 seconds cover 8.5 units, which puts the player near x -8.5. The 1.5 seconds of listening
    // add 3.75, ending near -12.25, still short of the far side at -13.
    l.seconds(3.4f);
    ASSERT_GT(l.position().x, -13.0f);
    ASSERT_LT(l.position().x, -8.0f);
    EXPECT_EQ(l.runtime.settings().getInt(kWood), 1);
    const std::vector<std::string> inside = stepsDuring(l, 1.5f);
    EXPECT_GE(inside.size(), 3u) << "the head-bob clip's events play the steps";
    EXPECT_TRUE(allStartWith(inside, "synth/woodstep"));

    // Another 4.5 units lead to about x -16.75. The far side is then 1.5 seconds behind, which
    // gives the last wood steps time to fade before footsteps are collected.
    l.seconds(1.8f);
    ASSERT_LT(l.position().x, -13.5f);
    EXPECT_EQ(l.runtime.settings().getInt(kWood), 0);
    const std::vector<std::string> outside = stepsDuring(l, 1.5f);
    EXPECT_GE(outside.size(), 3u);
    EXPECT_TRUE(allStartWith(outside, "synth/footstep"));
}

// The headless command line's road: an input script applied in the input phase, whole frames
// of the fixed step, then the state dump.
TEST(PlayerHeadlessTest, HoldingVerticalForTwoSecondsWalksTwiceTheWalkSpeedForward) {
    // Declared before the runtime, whose input hook holds a reference to it, so it is destroyed
    // after the runtime.
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.parse("0 axis Vertical 1\n", "walk.input", errors));
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadNow(playerLevelPath()));
    runtime.setInputHook([&script](Runtime& rt) { script.apply(rt); });
    // 120 steps of 1 / 60 make two seconds, or 5 units at a walk speed of 2.5.
    for (int i = 0; i < 120; ++i) runtime.step(1.0f / 60.0f);

    const std::string dump = dumpState(runtime);
    const size_t body = dump.find("\"path\": \"Player/Body\"");
    ASSERT_NE(body, std::string::npos);
    // Searches onward from the body's path, so the position found is the first one after it. This
    // relies on the dump writing an object's path before its position.
    const size_t position = dump.find("\"position\": [", body);
    ASSERT_NE(position, std::string::npos);
    const char* p = dump.c_str() + position + std::string("\"position\": [").size();
    float xyz[3];
    for (float& v : xyz) {
        char* end = nullptr;
        v = std::strtof(p, &end);
        // strtof leaves end at p when it finds no number, so a badly formed position stops the
        // test here.
        ASSERT_NE(end, p);
        p = end + 1;  // the comma
    }
    // Read from the loaded component, so the expected distance follows the level's own setting.
    const float walkSpeed = runtime.scene()->findFirst<PlayerController>()->walkSpeed;
    EXPECT_NEAR(xyz[2], walkSpeed * 2.0f, 0.05f);
    EXPECT_NEAR(xyz[0], 0.0f, 1e-3f);
}

}  // namespace
}  // namespace gloam::test
