// The catch: a monster that sees or follows the player within killDistance stops, locks the
// player, shows its death presentation and writes its log line, on every such tick.

#include "EnemyTestSupport.h"

namespace gloam::test {
namespace {

class EnemyKillTest : public EnemyRoomTest {
protected:
    // The player just north of the monster, where it sees it (42 degrees below the head's axis).
    float facePlayer() {
        placeMonster({kOpenLane, 0, 0});
        placePlayer({kOpenLane, 1, 1.3f});
        return glm::distance(monsterPosition(), player->transform().position());
    }
    bool caught() const {
        return !agent->enabled() && player->locked && enemy->m_deathGO->activeSelf() && !enemy->m_myPlayer->activeSelf();
    }
};

TEST_F(EnemyKillTest, CatchesAtExactlyTheKillDistanceAndNotOneCentimetreFurther) {
    struct Case {
        float beyond;  // how much farther than killDistance the player stands
        bool caught;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.01f, false}}) {
        load();
        const float d = facePlayer();
        enemy->killDistance = d - c.beyond;
        const int before = log::countOf(kDeathLine);
        step();
        ASSERT_TRUE(enemy->seePlayer);
        EXPECT_EQ(caught(), c.caught) << "player " << c.beyond << " beyond killDistance";
        EXPECT_EQ(player->locked, c.caught);
        EXPECT_EQ(log::countOf(kDeathLine), before + (c.caught ? 1 : 0));
        if (c.caught) {
            // Nothing records the catch: it happens again on every tick that qualifies.
            step();
            EXPECT_EQ(log::countOf(kDeathLine), before + 2);
        }
    }
}

TEST_F(EnemyKillTest, AFollowingMonsterCatchesButOneThatNeverSawThePlayerDoesNot) {
    // Beside a monster that faces away, the player is outside the band and not caught.
    placeMonster({kOpenLane, 0, 0});
    enemy->transform().setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    placePlayer({kOpenLane, 1, 1.0f});
    enemy->killDistance = 5;
    const int before = log::countOf(kDeathLine);
    step(10);
    EXPECT_FALSE(enemy->seePlayer);
    EXPECT_FALSE(player->locked);
    EXPECT_EQ(log::countOf(kDeathLine), before);

    // Seen once, then out of sight behind it: the follower catches on contact.
    load();
    facePlayer();
    enemy->killDistance = 0.5f;
    step();
    ASSERT_TRUE(enemy->seePlayer);
    EXPECT_FALSE(player->locked);
    placePlayer(monsterPosition() + Vec3(0, 1, -1.2f));
    EXPECT_FALSE(enemy->PlayerFOV()) << "the player is behind the monster";
    enemy->killDistance = 2;
    step();
    EXPECT_TRUE(enemy->seePlayer) << "following";
    EXPECT_TRUE(caught());
}

TEST_F(EnemyKillTest, APlayerWhoseGameIsEndingIsNotCaughtAndTheMonsterStops) {
    const float d = facePlayer();
    enemy->killDistance = d + 1;
    player->lockedByDying = true;
    const int before = log::countOf(kDeathLine);
    step(3);
    EXPECT_TRUE(enemy->seePlayer);
    EXPECT_FALSE(agent->enabled()) << "the tick disables the agent";
    EXPECT_FALSE(player->locked);
    EXPECT_FALSE(enemy->m_deathGO->activeSelf());
    EXPECT_TRUE(enemy->m_myPlayer->activeSelf());
    EXPECT_EQ(log::countOf(kDeathLine), before);
}

TEST_F(EnemyKillTest, TheMonsterTurnsOnACaughtPlayerAndItsCameraStaysOutOfTheWall) {
    // Seen, then caught from the side by a follower: the monster turns to face the player.
    facePlayer();
    enemy->killDistance = 0.5f;
    step();
    ASSERT_TRUE(enemy->seePlayer);
    placePlayer(monsterPosition() + Vec3(1.5f, 1, 0));
    enemy->killDistance = 2;
    step();
    ASSERT_TRUE(caught());
    const Vec3 forward = enemy->transform().forward();
    EXPECT_GT(forward.x, 0.99f) << "facing the player on its right";
    const Transform* camera = enemy->m_deathGO->transform().find("DeathCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->position().z, monsterPosition().z, 0.05f) << "the camera in front of the turned monster";

    // Caught with its back to the north wall (its face at z = 14.85): the camera would stand
    // in the wall at the monster's 1.45 m; it comes forward of the wall instead.
    load();
    placeMonster({kOpenLane, 0, 13.6f});
    placePlayer({kOpenLane, 1, 14.5f});
    enemy->killDistance = 2;
    step();
    ASSERT_TRUE(caught());
    camera = enemy->m_deathGO->transform().find("DeathCamera");
    EXPECT_LT(camera->position().z, 14.85f - 0.2f);
    EXPECT_GT(camera->position().z, monsterPosition().z + 0.5f);
}

}  // namespace
}  // namespace gloam::test
