// Patrol between waypoints, the gait that every reset to patrol sets, and the final run.

#include "EnemyTestSupport.h"

#include "enemy/WayPoints.h"
#include "game/Prefs.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/settings/SettingsStore.h"

#include <set>

namespace gloam::test {
namespace {

// Watches the patrol over long stretches of simulated time and samples the monster after each
// tick, then checks what the gait resets and the final run write. The patrol tests shut the player
// in the closet so that no chase interferes, start the monster in a corner and follow
// currentWayPoint() to see choices, arrivals and waits. Waits and repeated effects are scene
// routines, so the count of active routines shows whether one was started twice. The gait test
// instead disables the monster and calls its methods directly, while the final run is left to
// repeat on its own.
class EnemyPatrolTest : public EnemyRoomTest {};

TEST_F(EnemyPatrolTest, PatrolVisitsOnlyWaypointsAfterTheFirstAndMovesEachChoiceToTheFront) {
    const Transform& holder = scene->findFirst<WayPoints>()->transform();
    ASSERT_EQ(enemy->wayPoints.size(), 4u);
    // A copy taken before the run. Each choice reorders the holder's children, and the comparison
    // at the end shows that the monster's own list, which currentWayPoint() indexes, is not
    // reordered with them.
    const std::vector<Ref<Transform>> ownOrder = enemy->wayPoints;
    placePlayer(kCloset);
    placeMonster({-9, 0, -9});
    // Short waits, so that one simulated minute holds at least ten choices.
    enemy->patrolTime = 0.4f;
    enemy->Fury = true;  // quick legs: every reset sets speed 10

    std::multiset<int> chosen;
    size_t mostWaits = 0;
    int last = -1;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        step();
        const int id = enemy->currentWayPoint();
        // Counts a choice only when the index changes, since the same waypoint stays current for
        // many ticks. The sibling order has to be checked on this very tick, before the next
        // choice moves another waypoint to the front.
        if (id != -1 && id != last) {
            chosen.insert(id);
            EXPECT_EQ(holder.child(0), enemy->wayPoints[static_cast<size_t>(id)].get())
                << "the chosen waypoint moves to the first place among its siblings";
        }
        last = id;
        // Keeps the peak over the whole minute, because an extra wait could start and finish
        // between two arrivals and be gone by the end.
        mostWaits = std::max(mostWaits, scene->routines().activeCount());
    }
    ASSERT_GE(chosen.size(), 10u) << "the monster kept patrolling";
    EXPECT_EQ(chosen.count(0), 0u) << "index 0 is never chosen";
    for (int i = 1; i <= 3; ++i) EXPECT_GT(chosen.count(i), 0u) << "waypoint " << i << " visited";
    EXPECT_EQ(enemy->wayPoints, ownOrder) << "the monster's own list keeps its order";
    EXPECT_EQ(mostWaits, 1u) << "one wait per arrival at a waypoint";
}

// Standing at its waypoint, the monster waits once: its idle call plays to its end, and a
// pause at the waypoint, however long, starts nothing more.
TEST_F(EnemyPatrolTest, AnArrivalStartsOneWaitWhoseCallPlaysWhole) {
    placePlayer(kCloset);
    placeMonster({-9, 0, -9});
    ASSERT_TRUE(runUntil([&] {
        const int id = enemy->currentWayPoint();
        // The id > 0 test comes first for a reason: currentWayPoint() can be -1, which must not be
        // used as an index.
        return id > 0 && glm::distance(monsterPosition(), enemy->wayPoints[id]->position()) <= agent->stoppingDistance;
    }, 20));
    // The predicate above judges arrival by distance alone; this tick lets the monster notice it
    // and start its wait and its calls.
    step();
    SoundEmitter& call = *enemy->MonsterSound1;
    SoundEmitter& reverb = *enemy->MonsterSound1Reverb;
    // A new play gets a new voice id, so an unchanged id proves that the sound was not restarted,
    // which isPlaying() alone could not show.
    const uint64_t callVoice = call.voiceId();
    const uint64_t reverbVoice = reverb.voiceId();
    const int waypoint = enemy->currentWayPoint();
    ASSERT_TRUE(call.isPlaying());
    ASSERT_LT(call.clip()->length(), enemy->patrolTime) << "the call ends inside the wait";

    float heard = 0;
    // The second condition ends the loop even if the call never stops; the check on heard below
    // then fails instead of the test hanging.
    while (call.isPlaying() && heard < enemy->patrolTime) {
        step();
        heard += kFrame;
        ASSERT_EQ(call.voiceId(), callVoice) << "the call is never restarted";
        ASSERT_EQ(reverb.voiceId(), reverbVoice);
        ASSERT_EQ(scene->routines().activeCount(), 1u);
    }
    EXPECT_NEAR(heard, call.clip()->length(), 2 * kFrame) << "the call played to its end";

    // With the time scale at 0 the monster still gets its 1800 ticks, but no game time passes. A
    // wait started per tick rather than per arrival would pile up here.
    runtime->setTimeScale(0.0f);
    step(30 * 60);  // half a minute paused at the waypoint
    EXPECT_EQ(scene->routines().activeCount(), 1u);
    EXPECT_EQ(enemy->currentWayPoint(), waypoint) << "still waiting";
    // The pause used up none of the wait, so patrolTime minus heard is still to come. The extra
    // 0.1 s allows about six ticks of slack.
    runtime->setTimeScale(1.0f);

    // The one wait ends patrolTime of game time after the arrival and the patrol goes on.
    EXPECT_TRUE(runUntil([&] { return enemy->currentWayPoint() != waypoint; }, enemy->patrolTime - heard + 0.1f));
}

TEST_F(EnemyPatrolTest, AWaypointStopShowsTheIdleCallAndSilencesTheSteps) {
    placePlayer(kCloset);
    placeMonster({-9, 0, -9});
    ASSERT_TRUE(runUntil([&] {
        const int id = enemy->currentWayPoint();
        return id > 0 && glm::distance(monsterPosition(), enemy->wayPoints[id]->position()) <= agent->stoppingDistance;
    }, 20));
    // Read before the tick that handles the arrival, because the destination it then sets must
    // equal the place where the monster already stood.
    const Vec3 standing = monsterPosition();
    step();
    EXPECT_TRUE(enemy->MonsterAnim->getBool("Idle"));
    EXPECT_FALSE(enemy->MonsterAnim->getBool("Fury"));
    EXPECT_FALSE(enemy->m_monsterSoundSteps->activeSelf());
    EXPECT_FALSE(enemy->m_monsterRUNSteps->activeSelf());
    EXPECT_TRUE(enemy->MonsterSound1->isPlaying());
    EXPECT_TRUE(enemy->MonsterSound1Reverb->isPlaying());
    EXPECT_EQ(agent->destination(), standing) << "it holds its position while it waits";
}

// A waypoint it cannot reach (inside the closed closet) leaves the monster pressed against
// the closet's wall: after a few seconds there it gives that waypoint up for another one and
// patrols on. The waypoints it can reach it always reaches.
TEST_F(EnemyPatrolTest, AWaypointThatCannotBeReachedIsGivenUpForAnother) {
    placePlayer(kCloset);
    placeMonster({-9, 0, -9});
    // Index 1 is used because index 0 is never chosen, so moving that one would test nothing.
    enemy->wayPoints[1]->setPosition({kCloset.x, 0, kCloset.z});
    enemy->patrolTime = 0.4f;
    enemy->Fury = true;

    struct Leg {
        int waypoint;
        bool arrived = false;
    };
    std::vector<Leg> legs;
    // The anchor is the last place where progress was counted. Small shuffling against the wall
    // stays within kPatrolProgress of it and so still counts as standing.
    Vec3 anchor = monsterPosition();
    float stood = 0, longestStood = 0;
    int last = -1;
    for (int frame = 0; frame < 60 * 90; ++frame) {
        step();
        const int id = enemy->currentWayPoint();
        // A leg starts when the index rises from 0 or below to a real waypoint. This relies on the
        // index dropping between legs, and it lets the same waypoint chosen twice in a row count
        // as two.
        if (id > 0 && last <= 0) legs.push_back({id});  // a waypoint chosen
        last = id;
        if (id <= 0) continue;
        if (glm::distance(monsterPosition(), enemy->wayPoints[id]->position()) <= agent->stoppingDistance)
            legs.back().arrived = true;
        // Arrival also clears the timer, so the ordinary wait at a waypoint is not mistaken for
        // being stuck.
        if (glm::distance(monsterPosition(), anchor) > Enemy::kPatrolProgress || legs.back().arrived) {
            anchor = monsterPosition();
            stood = 0;
        } else {
            longestStood = std::max(longestStood, stood += kFrame);
        }
    }
    int toCloset = 0;
    // The last leg is left out: the run may stop in the middle of it, and it has no successor to
    // compare with. Writing i + 1 < size() also avoids the unsigned wrap that size() - 1 would
    // give on an empty list.
    for (size_t i = 0; i + 1 < legs.size(); ++i) {
        const Leg& leg = legs[i];
        if (leg.waypoint == 1) {
            ++toCloset;
            EXPECT_FALSE(leg.arrived) << "the closet is shut";
            EXPECT_NE(legs[i + 1].waypoint, 1) << "the waypoint given up is not chosen again at once";
        } else {
            EXPECT_TRUE(leg.arrived) << "leg " << i << " to waypoint " << leg.waypoint << " was given up";
        }
    }
    EXPECT_GE(toCloset, 2) << "the closet's waypoint came up and was left each time";
    EXPECT_GE(legs.size(), 10u) << "the monster kept patrolling";
    EXPECT_LE(longestStood, Enemy::kPatrolStallSeconds + 0.5f) << "stood little longer than the patience of its patrol";
}

TEST_F(EnemyPatrolTest, EveryResetSetsTheGaitByFuryAndTheStoredPowerCount) {
    SettingsStore& settings = runtime->settings();
    enemy->setEnabled(false);
    struct Case {
        const char* what;
        int power;  // -1: key absent
        bool fury;
        float speed, acceleration;
    };
    // An absent key acts like power 0. Speed climbs by 0.3 per power up to 2.4 at 3, but 4 gives
    // 2.6, so it is a table and not a formula. Fury overrides the power entirely.
    const Case cases[] = {
        {"no power key", -1, false, 1.5f, 20}, {"power 0", 0, false, 1.5f, 20}, {"power 1", 1, false, 1.8f, 20},
        {"power 2", 2, false, 2.1f, 20},       {"power 3", 3, false, 2.4f, 20}, {"power 4", 4, false, 2.6f, 20},
        {"power 7 leaves the speed", 7, false, 3.3f, 20},
        {"fury, power 3", 3, true, 10, 100},   {"fury, no power key", -1, true, 10, 100},
    };
    for (const Case& c : cases) {
        // The stored value outlasts a case, so "absent" has to be made by deleting the key.
        if (c.power < 0) settings.deleteKey(kLevel1Power);
        else settings.setInt(kLevel1Power, c.power);
        enemy->Fury = c.fury;
        // Both starting values differ from what a normal or fury reset writes. For power 7 the
        // speed must stay 3.3 while the acceleration goes from 1 to 20, which shows that the reset
        // ran and left only the speed alone.
        agent->speed = 3.3f;
        agent->acceleration = 1;
        enemy->ResetPatrol();
        EXPECT_FLOAT_EQ(agent->speed, c.speed) << c.what;
        EXPECT_FLOAT_EQ(agent->acceleration, c.acceleration) << c.what;
        EXPECT_EQ(enemy->m_monsterRUNSteps->activeSelf(), c.fury) << c.what;
        EXPECT_EQ(enemy->m_monsterSoundSteps->activeSelf(), !c.fury) << c.what;
        if (c.fury) {
            EXPECT_TRUE(enemy->MonsterAnim->getBool("Fury")) << c.what;
        } else {
            EXPECT_FALSE(enemy->MonsterAnim->getBool("Idle")) << c.what;
        }
    }
    // Leaving fury resets at once into the normal gait.
    settings.setInt(kLevel1Power, 1);
    // The last case left the monster in fury at speed 10, so reading 1.8 here can only come from a
    // reset made by this call.
    enemy->ChangeFuryNO();
    EXPECT_FALSE(enemy->Fury);
    EXPECT_FLOAT_EQ(agent->speed, 1.8f);
    EXPECT_FLOAT_EQ(agent->acceleration, 20);
    // Entering it waits for the next reset.
    enemy->ChangeFury();
    EXPECT_FLOAT_EQ(agent->speed, 1.8f);
    enemy->ResetPatrol();
    EXPECT_FLOAT_EQ(agent->speed, 10);
}

TEST_F(EnemyPatrolTest, TheFinalRunReappliesItselfEverySecond) {
    // The player is hidden in the closet, so the last seen point checked at the end cannot have
    // come from sight.
    const Vec3 hidden = placePlayer(kCloset);
    placeMonster({-9, 0, -9});
    enemy->Final();
    EXPECT_TRUE(enemy->alwaysSeePlayer);
    EXPECT_TRUE(enemy->searchPlayer);
    EXPECT_TRUE(enemy->MonsterAnim->getBool("End"));
    EXPECT_EQ(enemy->MonsterSteps1->volume(), 0);
    EXPECT_EQ(enemy->MonsterRun2->volume(), 0);
    EXPECT_TRUE(enemy->m_monsterENDSteps->activeSelf());
    EXPECT_FLOAT_EQ(player->m_staminaRecoverySpeed, 10);
    EXPECT_FLOAT_EQ(agent->speed, 2.6f);
    EXPECT_FLOAT_EQ(agent->acceleration, 100);

    // In between, something else writes the gait and the stamina; the next second writes them again.
    step();
    // Values that the final run never sets, so finding 2.6, 100 and 10 again proves that they were
    // rewritten.
    agent->speed = 1;
    agent->acceleration = 1;
    player->m_staminaRecoverySpeed = 1;
    // Just over one second: long enough for one repetition, too short for a second.
    run(1.05f);
    EXPECT_FLOAT_EQ(agent->speed, 2.6f);
    EXPECT_FLOAT_EQ(agent->acceleration, 100);
    EXPECT_FLOAT_EQ(player->m_staminaRecoverySpeed, 10);
    EXPECT_EQ(enemy->lastSeenPoint(), hidden) << "it knows where the player is";
    EXPECT_EQ(scene->routines().activeCount(), 1u) << "one pending repetition at a time";
}

}  // namespace
}  // namespace gloam::test
