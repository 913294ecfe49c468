/*
 * Checks what the physics world reports when bodies meet and how bodies and transforms follow each
 * other. Objects are built from boxes, some given a rigidbody through prop(), and a ReportLog on
 * an object records the collisions it hears of. Frames are then run and the logs, velocities and
 * positions compared with values worked out by hand.
 */
#include "PhysicsTestSupport.h"

#include <cmath>

namespace gloam::test {
namespace {

using CollisionTest = PhysicsTest;

// The returned reference belongs to the component on the object, so tests can read its velocity
// while the simulation runs.
Rigidbody& prop(SceneObject& o, Vec3 velocity, bool gravity) {
    auto* rb = o.addComponent<Rigidbody>();
    rb->useGravity = gravity;
    rb->velocity = velocity;
    return *rb;
}

// A game component tells a gentle touch from a hit by the length of the relative velocity.
TEST_F(CollisionTest, CollisionEnterCarriesTheSpeedAtImpactToBothObjects) {
    // The middle speed sits exactly on the threshold of 2.0 compared below, where even a tiny
    // rounding up would turn a touch into a hit.
    for (float speed : {1.5f, 2.0f, 2.5f}) {
        TearDown();
        SetUp();
        BoxCollider& wall = box("Wall", {0, 0, 3}, {4, 4, 1});
        auto* wallLog = wall.sceneObject().addComponent<ReportLog>();
        BoxCollider& crate = box("Crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        auto* crateLog = crate.sceneObject().addComponent<ReportLog>();
        // Without gravity the crate keeps its speed and flies straight. It has 2.5 - 0.25 = 2.25
        // to go, which takes 90 frames at 1.5, so 120 suffice for the slowest case.
        prop(crate.sceneObject(), {0, 0, speed}, false);
        frames(120);
        ASSERT_EQ(wallLog->collisions.size(), 1u) << speed;
        ASSERT_EQ(crateLog->collisions.size(), 1u) << speed;
        const Collision& atWall = wallLog->collisions[0];
        EXPECT_EQ(atWall.object->name(), "Crate");
        EXPECT_FLOAT_EQ(glm::length(atWall.relativeVelocity), speed);
        EXPECT_GT(atWall.relativeVelocity.z, 0) << "the crate came at the wall along +z";
        EXPECT_GT(atWall.normal.z, 0.99f) << "from the crate toward the wall";
        const Collision& atCrate = crateLog->collisions[0];
        EXPECT_EQ(atCrate.object->name(), "Wall");
        // Each side gets the other's velocity relative to its own, so the two reports mirror each
        // other in sign.
        EXPECT_FLOAT_EQ(atCrate.relativeVelocity.z, -atWall.relativeVelocity.z);
        EXPECT_FLOAT_EQ(atCrate.normal.z, -atWall.normal.z);
        EXPECT_NEAR(atWall.point.z, 2.5f, 0.05f);
        EXPECT_EQ(glm::length(atWall.relativeVelocity) > 2.0f, speed > 2.0f) << speed;
    }
}

TEST_F(CollisionTest, ABodyFallsRestsOnTheFloorAndItsTransformFollows) {
    BoxCollider& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* floorLog = floor.sceneObject().addComponent<ReportLog>();
    BoxCollider& crate = box("Crate", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody& rb = prop(crate.sceneObject(), {0, 0, 0}, true);
    frames(30);
    EXPECT_LT(rb.velocity.y, -2.0f) << "falling under gravity";
    frames(150);
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(glm::length(rb.velocity), 0.0f, 0.05f);
    EXPECT_EQ(floorLog->lines, (std::vector<std::string>{"collision Crate"})) << "one enter while it rests";
    // The crate's bottom starts at 2 - 0.25 = 1.75, giving sqrt(2 * 9.81 * 1.75) = 5.86. The
    // report has to hold this speed from before the contact stopped the crate.
    EXPECT_NEAR(glm::length(floorLog->collisions[0].relativeVelocity), std::sqrt(2 * 9.81f * 1.75f), 0.3f)
        << "the speed of a fall from 1.75";
    // Setting the transform moves the body.
    crate.transform().setPosition({3, 1, 0});
    frames(1);
    // Just x is checked, because gravity already acts on y during that frame.
    EXPECT_NEAR(crate.transform().position().x, 3.0f, 1e-4f);
}

TEST_F(CollisionTest, ColliderMovedByItsTransformReportsNoCollision) {
    BoxCollider& a = box("A", {0, 0, 0}, {1, 1, 1});
    auto* log = a.sceneObject().addComponent<ReportLog>();
    box("B", {3, 0, 0}, {1, 1, 1});
    frames(1);
    // The boxes now overlap by 0.5, but neither has a rigidbody.
    a.transform().setPosition({2.5f, 0, 0});
    frames(2);
    EXPECT_TRUE(log->lines.empty()) << "contacts need a simulated body";
}

}  // namespace
}  // namespace gloam::test
