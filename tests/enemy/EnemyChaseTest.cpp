// Chase, follow and search: what the monster heads for, and for how long, after it sees
// the player, loses it, or is called.

#include "EnemyTestSupport.h"

#include "platform/animation/StateAnimator.h"

namespace gloam::test {
namespace {

class EnemyChaseTest : public EnemyRoomTest {
protected:
    // 16 degrees off the head's axis, in the (10, 60) band of the fixture.
    static constexpr Vec3 kSightingSpot{kOpenLane + 2, 1, 8};
    Vec3 sighting;  // where the player stands there
    Vec3 hidden;    // where it stands in the closet

    // The monster in the open lane sees the player to its north, then the player
    // vanishes into the closet. Returns the time at which sight was lost.
    double seeThenLose() {
        placeMonster({kOpenLane, 0, 0});
        sighting = placePlayer(kSightingSpot);
        step();
        EXPECT_TRUE(enemy->seePlayer);
        EXPECT_TRUE(enemy->searchPlayer);
        EXPECT_EQ(enemy->lastSeenPoint(), sighting);
        hidden = placePlayer(kCloset);
        return runtime->time().time;
    }
};

TEST_F(EnemyChaseTest, AfterLosingSightItFollowsTheLivePlayerForHalfTheLostTimeThenWalksToTheLastSighting) {
    ASSERT_FLOAT_EQ(enemy->lostTime, 6.0f);
    const double lost = seeThenLose();
    step();
    EXPECT_TRUE(enemy->seePlayer) << "following";
    EXPECT_EQ(agent->destination(), hidden) << "a follower heads for where the player is now";
    EXPECT_TRUE(enemy->MonsterTrans->getBool("Visible"));
    EXPECT_TRUE(enemy->BreathMonster->activeSelf());

    ASSERT_TRUE(runUntil([&] { return !enemy->seePlayer; }, 10));
    EXPECT_NEAR(runtime->time().time - lost, 3.0, 1.5 * kFrame) << "lostTime / 2 seconds of following";
    EXPECT_TRUE(enemy->searchPlayer);
    EXPECT_EQ(agent->destination(), sighting) << "the search goes to the last actual sighting";
    EXPECT_FALSE(enemy->MonsterTrans->getBool("Visible"));
    EXPECT_FALSE(enemy->BreathMonster->activeSelf());
}

TEST_F(EnemyChaseTest, TheSearchCountsPatrolTimeOverTwoOnlyWithinReachOfThePoint) {
    ASSERT_FLOAT_EQ(enemy->patrolTime, 10.0f);
    seeThenLose();
    ASSERT_TRUE(runUntil([&] { return !enemy->seePlayer; }, 10));
    double firstInReach = -1;
    while (enemy->searchPlayer && runtime->time().time < 60.0) {
        const bool inReach = glm::distance(monsterPosition(), sighting) <= Enemy::kSearchReach;
        if (inReach && firstInReach < 0) firstInReach = runtime->time().time;
        if (!inReach) {
            EXPECT_FLOAT_EQ(enemy->currentSearchTime(), 10.0f) << "no time passes on the way";
        }
        step();
    }
    ASSERT_GE(firstInReach, 0) << "the monster reached the point";
    EXPECT_FALSE(enemy->searchPlayer);
    EXPECT_NEAR(runtime->time().time - firstInReach, 5.0, 1.5 * kFrame);
    EXPECT_EQ(enemy->currentWayPoint(), -1) << "back to patrol, choosing a waypoint";
    EXPECT_EQ(enemy->lastSeenPoint(), Vec3(0.0f));
}

TEST_F(EnemyChaseTest, CallsSendAMonsterThatDoesNotSeeThePlayerToSearch) {
    placeMonster({kOpenLane, 0, 0});
    enemy->transform().setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));  // facing away
    placePlayer(kCloset);

    const Vec3 call{kOpenLane, 0, 6};
    enemy->CallEnemy(call);
    step();
    EXPECT_TRUE(enemy->searchPlayer);
    EXPECT_EQ(agent->destination(), call);
    // After a reset the search time is 0: the search ends on the first tick within reach.
    ASSERT_TRUE(runUntil([&] { return glm::distance(monsterPosition(), call) <= Enemy::kSearchReach; }, 20));
    step();
    EXPECT_FALSE(enemy->searchPlayer);

    // The world origin stands for no point: that search ends on the next tick.
    enemy->CallEnemy(Vec3(0.0f));
    EXPECT_TRUE(enemy->searchPlayer);
    step();
    EXPECT_FALSE(enemy->searchPlayer);
    EXPECT_EQ(enemy->currentWayPoint(), -1);

    // A point no path comes within reach of keeps the monster searching.
    enemy->CallEnemy(kCloset);
    run(20);
    EXPECT_TRUE(enemy->searchPlayer);
    EXPECT_EQ(enemy->lastSeenPoint(), kCloset);
}

TEST_F(EnemyChaseTest, ACallWhileTheMonsterSeesThePlayerIsIgnored) {
    placeMonster({kOpenLane, 0, 0});
    sighting = placePlayer(kSightingSpot);
    step();
    ASSERT_TRUE(enemy->seePlayer);
    enemy->CallEnemy({5, 0, 5});
    EXPECT_EQ(enemy->lastSeenPoint(), sighting);
    step();
    EXPECT_EQ(agent->destination(), sighting);
}

TEST_F(EnemyChaseTest, AMonsterThatAlwaysSeesThePlayerNeverStopsFollowing) {
    seeThenLose();
    enemy->alwaysSeePlayer = true;
    run(30);
    EXPECT_TRUE(enemy->seePlayer);
    EXPECT_EQ(enemy->lastSeenPoint(), hidden) << "the forced sighting tracks the player";
    EXPECT_EQ(agent->destination(), hidden);
}

TEST_F(EnemyChaseTest, APausedGameHoldsEveryCountdown) {
    const auto paused = [&](const char* phase) {
        const float follow = enemy->currentFollowTime();
        const float search = enemy->currentSearchTime();
        const int waypoint = enemy->currentWayPoint();
        const float moveSpeed = enemy->animator->getFloat("MoveSpeed");
        const bool seeing = enemy->seePlayer, searching = enemy->searchPlayer;
        runtime->setTimeScale(0);
        step(300);
        EXPECT_EQ(enemy->currentFollowTime(), follow) << phase;
        EXPECT_EQ(enemy->currentSearchTime(), search) << phase;
        EXPECT_EQ(enemy->currentWayPoint(), waypoint) << phase;
        EXPECT_EQ(enemy->animator->getFloat("MoveSpeed"), moveSpeed) << phase;
        EXPECT_EQ(enemy->seePlayer, seeing) << phase;
        EXPECT_EQ(enemy->searchPlayer, searching) << phase;
        runtime->setTimeScale(1);
    };

    seeThenLose();
    run(1);
    ASSERT_TRUE(enemy->seePlayer);
    paused("following");

    ASSERT_TRUE(runUntil([&] { return !enemy->seePlayer; }, 10));
    ASSERT_TRUE(runUntil([&] { return glm::distance(monsterPosition(), sighting) <= Enemy::kSearchReach; }, 20));
    run(1);
    ASSERT_TRUE(enemy->searchPlayer);
    ASSERT_LT(enemy->currentSearchTime(), 10.0f);
    paused("searching");

    // Patrol: choose a waypoint, walk there, then wait.
    ASSERT_TRUE(runUntil([&] { return !enemy->searchPlayer && enemy->currentWayPoint() > 0; }, 20));
    const Transform& waypoint = *enemy->wayPoints[enemy->currentWayPoint()];
    ASSERT_TRUE(runUntil([&] { return glm::distance(monsterPosition(), waypoint.position()) <= agent->stoppingDistance; }, 30));
    step(5);
    paused("waiting at a waypoint");
}

}  // namespace
}  // namespace gloam::test
