/*
 * Drives a character mover through small box scenes and checks where it ends up, how fast it moves
 * and whether it is grounded. The fixture lays a floor with its top at y = 0 and puts the player
 * just above it; tests then add obstacles, let the player settle and ask for moves frame by frame.
 * Expected distances are speed times time, with 60 default frames counted as one second. Standing
 * on the floor means y = 1 plus the skin width.
 */
#include "PhysicsTestSupport.h"

#include <cmath>

namespace gloam::test {
namespace {

class CharacterMoverTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        player = &mover("Player", {0, 1.2f, 0});
    }
    // Frames in which the player's controller asks for a move.
    void walk(Vec3 velocity, int n, float dt = kFrame) {
        // The frame runs before the move, so the last thing done here is a move, and checks made
        // after walk() read its result.
        for (int i = 0; i < n; ++i) {
            frames(1, dt);
            player->simpleMove(velocity);
        }
    }
    Vec3 at() const { return player->transform().position(); }

    CharacterMover* player = nullptr;
};

TEST_F(CharacterMoverTest, FallsUnderGravityAndStandsOnTheFloor) {
    player->transform().setPosition({0, 3, 0});
    walk({0, 0, 0}, 10);
    EXPECT_FALSE(player->isGrounded());
    EXPECT_LT(player->velocity().y, -1.0f);
    // The first 10 frames give a downward speed of about 9.81 / 6 = 1.6. The whole drop of about 2
    // takes some 40 frames, so 60 more are enough to land.
    walk({0, 0, 0}, 60);
    EXPECT_TRUE(player->isGrounded());
    EXPECT_NEAR(at().y, 1.0f + player->skinWidth, 0.01f) << "the capsule's bottom a skin above the floor";
    EXPECT_NEAR(glm::length(player->velocity()), 0.0f, 0.01f);
}

TEST_F(CharacterMoverTest, WalksAtItsSpeedIgnoringTheVerticalPartOfTheRequest) {
    walk({0, 0, 0}, 30);
    const Vec3 start = at();
    walk({0, 50, 3}, 60);
    EXPECT_NEAR(at().z - start.z, 3.0f, 0.02f);
    EXPECT_NEAR(at().y, start.y, 0.01f);
    EXPECT_NEAR(player->velocity().z, 3.0f, 0.01f);
    EXPECT_TRUE(player->isGrounded());
}

TEST_F(CharacterMoverTest, SlidesAlongAWallItWalksInto) {
    // The near face is at x = 2 - 0.5 = 1.5, so the capsule's centre has to stop a radius short of
    // that.
    box("Wall", {2, 1, 0}, {1, 3, 40});
    walk({0, 0, 0}, 5);
    walk({3, 0, 3}, 60);
    EXPECT_LT(at().x, 1.5f - player->radius + 1e-3f) << "never into the wall";
    EXPECT_GT(at().x, 0.8f) << "pressed up to it";
    EXPECT_GT(at().z, 2.9f) << "the part along the wall is kept";
}

TEST_F(CharacterMoverTest, StepsUpLedgesUpToStepOffsetAndNoHigher) {
    struct Case {
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{0.25f, true}, Case{0.45f, false}}) {
        // Each case needs a world without the previous ledge. SetUp() also assigns player again,
        // so no pointer or reference may be carried over from the case before.
        TearDown();
        SetUp();
        // The top is at c.ledge and the front at z = 3 - 1 = 2. At speed 2, 120 frames could reach
        // z = 4, so a stop before z = 2 means the ledge blocked the way.
        box("Ledge", {0, c.ledge * 0.5f, 3}, {4, c.ledge, 2});
        walk({0, 0, 0}, 5);
        walk({0, 0, 2}, 120);
        if (c.climbs) {
            EXPECT_GT(at().z, 3.0f) << c.ledge;
            EXPECT_NEAR(at().y, c.ledge + 1.0f + player->skinWidth, 0.02f) << c.ledge;
            EXPECT_TRUE(player->isGrounded()) << c.ledge;
        } else {
            EXPECT_LT(at().z, 2.0f - player->radius + 1e-3f) << c.ledge;
            EXPECT_NEAR(at().y, 1.0f + player->skinWidth, 0.02f) << c.ledge;
        }
    }
}

TEST_F(CharacterMoverTest, WalksUpAndDownSlopesUpToSlopeLimitOnly) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{30, true}, Case{60, false}}) {
        TearDown();
        SetUp();
        // A ramp rising along +z from z = 2.
        BoxCollider& ramp = box("Ramp", {0, 0, 0}, {4, 0.2f, 20});
        const float a = glm::radians(c.degrees);
        ramp.transform().setRotation(glm::angleAxis(-a, Vec3(1, 0, 0)));
        // Turning by -a tips the box's +z end upward. The centre is placed so that the low end of
        // the top face lies at floor height: for 30 degrees it is at y = 5 - 0.087, z = 2 + 8.66,
        // and that edge comes to y = 0, z = 1.95, leaving no lip to step over.
        ramp.transform().setPosition({0, std::sin(a) * 10 - 0.1f * std::cos(a), 2 + std::cos(a) * 10});
        walk({0, 0, 0}, 10);
        walk({0, 0, 3}, 120);
        if (c.climbs) {
            EXPECT_NEAR(at().z, 6.0f, 0.01f) << "full speed along the ground";
            // The ramp has risen tan(30) * 4 = 2.31 at z = 6. The tolerance is wide because a
            // round bottom touches a slope beside its lowest point and so rides a little higher
            // than on flat ground.
            EXPECT_NEAR(at().y, 1.0f + std::tan(a) * 4.0f, 0.2f);
            int airborne = 0;
            // Walks one frame at a time, since a brief hop off the slope would not show in the
            // state after the last frame.
            for (int i = 0; i < 120; ++i) {
                walk({0, 0, -3}, 1);
                airborne += !player->isGrounded();
            }
            EXPECT_EQ(airborne, 0) << "keeps to the ground walking down";
            EXPECT_NEAR(at().y, 1.0f + player->skinWidth, 0.01f);
        } else {
            EXPECT_LT(at().z, 2.0f);
            EXPECT_NEAR(at().y, 1.0f + player->skinWidth, 0.01f);
        }
    }
}

TEST_F(CharacterMoverTest, NeverPassesAThinWallAtLongFramesAndHighSpeed) {
    // At speed 30 a frame of 0.1 covers 3 units, 150 times the pane's thickness, so testing just
    // the end position of a move could miss it.
    box("Pane", {0, 1, 3}, {4, 3, 0.02f});
    walk({0, 0, 0}, 3, 0.1f);
    walk({0, 0, 30}, 10, 0.1f);
    EXPECT_LT(at().z, 3.0f - player->radius);
    EXPECT_GT(at().z, 2.0f);
}

TEST_F(CharacterMoverTest, WalkingOffALedgeLeavesTheGroundAndAPausedFrameMovesNothing) {
    // The top is at y = 2.5 and the edge at z = 1. Walking 1.5 in 30 frames passes the edge, and
    // the fall to the floor takes longer than the frames left.
    box("Platform", {0, 2, 0}, {2, 1, 2});
    player->transform().setPosition({0, 3.6f, 0});
    walk({0, 0, 0}, 10);
    ASSERT_TRUE(player->isGrounded());
    walk({0, 0, 3}, 30);
    EXPECT_FALSE(player->isGrounded());
    runtime.setTimeScale(0);
    const Vec3 before = at();
    const Vec3 velocity = player->velocity();
    walk({0, 0, 3}, 5);
    // Compared exactly: a pause may not even nudge the position, nor clear the velocity or divide
    // it by a zero time step.
    EXPECT_EQ(at(), before);
    EXPECT_EQ(player->velocity(), velocity);
}

TEST_F(CharacterMoverTest, OthersSeeItOnItsObjectsLayer) {
    player->sceneObject().setLayer(layers::Player);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 1, -5}, {0, 0, 1}, kUnlimited, LayerMask::of(layers::Player), hit));
    EXPECT_EQ(hit.collider, player);
    EXPECT_TRUE(hit.object->compareTag("Player"));
    EXPECT_FALSE(world->raycast({0, 1, -5}, {0, 0, 1}, kUnlimited, LayerMask::of(layers::Enemy), hit));
}

TEST_F(CharacterMoverTest, HeightAndCenterMayChangeFromFrameToFrame) {
    box("Ceiling", {0, 2.6f, 3}, {4, 1, 2});  // 2.1 above the floor
    walk({0, 0, 0}, 5);
    walk({0, 0, 2}, 90);
    EXPECT_LT(at().z, 2.0f) << "standing, the capsule does not fit under";
    player->height = 1.2f;
    // Keeps the feet in place: the bottom was at -1 and is now at -0.4 - 0.6 = -1, so just the top
    // comes down. Changing the height alone would lift the bottom off the floor.
    player->center = {0, -0.4f, 0};
    walk({0, 0, 2}, 90);
    EXPECT_GT(at().z, 3.0f) << "crouched, it does";
    EXPECT_TRUE(player->isGrounded());
}

}  // namespace
}  // namespace gloam::test
