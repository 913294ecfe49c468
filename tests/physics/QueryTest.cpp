/*
 * Checks the world's spatial queries (raycast, raycastAll, sphereCast and overlapSphere) against
 * small scenes with hand-computed distances. Tests place colliders through the PhysicsTest
 * helpers, query at once or after a few frames, and compare names, distances and normals.
 * Transform, activation and enabled changes show in the next query, while edits to shape fields
 * need a physics step first, which decides where the frames() calls stand. Many rays start at the
 * origin and run along +z, so a box at z with depth d has its near face at z - d / 2.
 */
#include "PhysicsTestSupport.h"

#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Assets.h"

#include <cmath>

namespace gloam::test {
namespace {

using QueryTest = PhysicsTest;

// The near faces lie at z 1.5 (Volume), 2.95 (Pane) and 4.5 (Wall), so the expected name is the
// nearest collider left after the layer and trigger filters. With Walls alone the trigger is
// passed over and the ray reaches Wall; with triggers wanted, Volume wins. The last row shows that
// the default set includes the pane's layer.
TEST_F(QueryTest, RayStopsOnlyAtCollidersOnLayersInItsSet) {
    box("Wall", {0, 0, 5}, {4, 4, 1}, layers::Walls);
    box("Pane", {0, 0, 3}, {4, 4, 0.1f}, layers::TransparentFX);
    box("Volume", {0, 0, 2}, {4, 4, 1}, layers::Walls, true);
    struct Case {
        LayerMask layers;
        bool hitTriggers;
        const char* expected;  // nullptr: nothing hit
    };
    const Case cases[] = {
        {LayerMask::of(layers::Walls), false, "Wall"},
        {LayerMask{(1u << layers::Walls) | (1u << layers::TransparentFX)}, false, "Pane"},
        {LayerMask::of(layers::Walls), true, "Volume"},
        {LayerMask::of(layers::Enemy), true, nullptr},
        {kDefaultRaycastLayers, false, "Pane"},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = world->raycast({0, 0, 0}, {0, 0, 1}, kUnlimited, c.layers, hit, c.hitTriggers);
        ASSERT_EQ(found, c.expected != nullptr) << "layers " << c.layers.bits;
        if (found) {
            EXPECT_EQ(hit.object->name(), c.expected) << "layers " << c.layers.bits;
        }
    }
}

TEST_F(QueryTest, RayHitReportsDistancePointNormalAndRespectsItsLength) {
    // The near face is at z 10 - 2 / 2 = 9. The ray's direction has length 3, yet the distance
    // must come back as 9 and not 3, so it is in world units whatever the direction's length. The
    // lengths 8.9 and 9.1 then bracket the face.
    box("Wall", {0, 1, 10}, {4, 4, 2});
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 1, 0}, {0, 0, 3}, kUnlimited, LayerMask::all(), hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.collider->sceneObject().name(), "Wall");
    EXPECT_FALSE(world->raycast({0, 1, 0}, {0, 0, 1}, 8.9f, LayerMask::all(), hit));
    EXPECT_TRUE(world->raycast({0, 1, 0}, {0, 0, 1}, 9.1f, LayerMask::all(), hit));
}

TEST_F(QueryTest, RayDoesNotSeeTheColliderItStartsInside) {
    // A monster's sight ray starts inside its own capsule.
    for (int shape = 0; shape < 3; ++shape) {
        // Loads another empty scene for each shape, which replaces scene and world, so nothing
        // kept from the previous round may be used.
        TearDown();
        SetUp();
        SceneObject& self = object("Self", {0, 0, 0});
        if (shape == 0) self.addComponent<BoxCollider>()->size = {1, 2, 1};
        if (shape == 1) self.addComponent<SphereCollider>();
        if (shape == 2) self.addComponent<CapsuleCollider>();
        box("Wall", {0, 0, 5}, {4, 4, 1});
        // The box's size was set after its component joined an active object, so a step is needed
        // before the world uses it.
        frames(1);
        RaycastHit hit;
        // The tilted ray rises 0.01 per unit and reaches about y 0.345 at the wall's near face,
        // still well within the wall.
        for (Vec3 direction : {Vec3(0, 0, 1), Vec3(0, 0.01f, 1)}) {
            ASSERT_TRUE(world->raycast({0, 0.3f, 0}, direction, kUnlimited, LayerMask::all(), hit)) << shape;
            EXPECT_EQ(hit.object->name(), "Wall") << shape;
        }
    }
}

TEST_F(QueryTest, RayStartingJustOutsideASurfaceHitsIt) {
    // A ground ray from the feet of something standing on the floor starts a hair above it.
    box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
    sphere("Ball", {0, 1, 5}, 0.5f);
    struct Case {
        Vec3 origin, direction;
        const char* expected;
        float distance;
    };
    // The floor's top is at y -0.1 + 0.1 = 0, so each downward ray starts exactly its own y above
    // it. The ball's near side is at z 5 - 0.5 = 4.5, so the last ray starts 1e-4 short of it.
    const Case cases[] = {
        {{1, 5e-5f, 1}, {0, -1, 0}, "Floor", 5e-5f},
        {{-3, 0.001f, 2}, {0, -1, 0}, "Floor", 0.001f},
        {{4, 0.01f, -6}, {0, -1, 0}, "Floor", 0.01f},
        {{7.3f, 0.03f, 0.2f}, {0, -1, 0}, "Floor", 0.03f},
        {{0, 1, 4.4999f}, {0, 0, 1}, "Ball", 1e-4f},
    };
    std::vector<RaycastHit> hits;
    hits.reserve(4);
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(world->raycast(c.origin, c.direction, kUnlimited, LayerMask::all(), hit)) << c.expected << " " << c.distance;
        EXPECT_EQ(hit.object->name(), c.expected);
        // The tolerance is larger than the smallest distances, so for those rows the hit itself
        // matters, not its exact length.
        EXPECT_NEAR(hit.distance, c.distance, 1.5e-3f);
        ASSERT_EQ(world->raycastAll(c.origin, c.direction, kUnlimited, LayerMask::all(), hits), 1) << c.expected;
        EXPECT_EQ(hits[0].object->name(), c.expected);
    }
}

TEST_F(QueryTest, CollidersFollowTransformsActivationAndTheEnabledFlag) {
    BoxCollider& b = box("Door", {0, 0, 5}, {2, 2, 0.2f});
    RaycastHit hit;
    auto blocked = [&] { return world->raycast({0, 0, 0}, {0, 0, 1}, 20, LayerMask::all(), hit); };
    ASSERT_TRUE(blocked());
    // The door now spans x 4 to 6, clear of the ray along x 0.
    b.transform().setPosition({5, 0, 5});
    EXPECT_FALSE(blocked()) << "a moved collider is seen where it is now, without a step";
    b.transform().setPosition({0, 0, 7});
    ASSERT_TRUE(blocked());
    EXPECT_NEAR(hit.distance, 6.9f, 1e-3f);
    b.setEnabled(false);
    EXPECT_FALSE(blocked());
    b.setEnabled(true);
    EXPECT_TRUE(blocked());
    b.sceneObject().setActive(false);
    EXPECT_FALSE(blocked());
    b.sceneObject().setActive(true);
    EXPECT_TRUE(blocked());
    // The removal waits for the end of the frame, hence the step before looking again.
    scene->destroy(b.sceneObject());
    frames(1);
    EXPECT_FALSE(blocked());
    EXPECT_EQ(world->colliderCount(), 0u);
}

// Far is added before Near, so order of entry would give the wrong answer and the hits must be
// ordered by distance. Aside spans x 4 to 6 and is not met.
TEST_F(QueryTest, RaycastAllListsEachColliderOnceNearestFirst) {
    box("Far", {0, 0, 9}, {2, 2, 1});
    box("Near", {0, 0, 3}, {2, 2, 1});
    box("Aside", {5, 0, 5}, {2, 2, 1});
    std::vector<RaycastHit> hits;
    hits.reserve(8);
    ASSERT_EQ(world->raycastAll({0, 0, 0}, {0, 0, 1}, kUnlimited, LayerMask::all(), hits), 2);
    EXPECT_EQ(hits[0].object->name(), "Near");
    EXPECT_EQ(hits[1].object->name(), "Far");
    EXPECT_NEAR(hits[1].distance, 8.5f, 1e-3f);
}

TEST_F(QueryTest, SphereCastSkipsWhatItStartsInAndFindsWhatItMeets) {
    // The headroom test: a sphere at the capsule's bottom, sitting in the floor, cast up.
    box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    box("Ceiling", {0, 2.5f, 0}, {10, 1, 10});
    box("Behind", {0, 0.5f, -3}, {1, 1, 1});
    RaycastHit hit;
    // The sphere's lowest point is 0.3 - 0.5 = -0.2, inside the floor, which must not count as a
    // hit at distance 0. The ceiling's underside is at 2, so the sphere travels 1.2 before its top
    // touches.
    ASSERT_TRUE(world->sphereCast({0, 0.3f, 0}, 0.5f, {0, 1, 0}, 10, LayerMask::all(), hit));
    EXPECT_EQ(hit.object->name(), "Ceiling");
    EXPECT_NEAR(hit.distance, 2.0f - 0.3f - 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);
    // Starting inside the ceiling too: nothing above is left to meet.
    EXPECT_FALSE(world->sphereCast({0, 1.8f, 0}, 0.5f, {0, 1, 0}, 10, LayerMask::all(), hit));
}

TEST_F(QueryTest, OverlapSphereFindsWhatTouchesItInOrderOfEntry) {
    box("A", {1, 0, 0}, {1, 1, 1});
    sphere("B", {-1, 0, 0}, 0.5f);
    box("Far", {5, 0, 0}, {1, 1, 1});
    // Bounding boxes overlap, shapes do not: the sphere reaches the box's corner region only.
    box("Corner", {1.2f, 1.2f, 0}, {1, 1, 1});
    std::vector<Collider*> found;
    found.reserve(8);
    // A and B both come within 0.5 of the centre, so distance cannot rank them, and A entered
    // first. Corner starts at 0.7 on x and y, inside the sphere's bounding box (0.75), but its
    // nearest edge is 0.7 x 1.414 = 0.99 away.
    ASSERT_EQ(world->overlapSphere({0, 0, 0}, 0.75f, LayerMask::all(), found), 2);
    EXPECT_EQ(found[0]->sceneObject().name(), "A");
    EXPECT_EQ(found[1]->sceneObject().name(), "B");
}

TEST_F(QueryTest, UnusableNumbersFindNothingWithOneLogLine) {
    box("Wall", {0, 0, 5}, {4, 4, 1});
    const float nan = std::nanf("");
    RaycastHit hit;
    std::vector<Collider*> found;
    // Drops earlier lines so that the count below covers just these queries.
    log::clearRecent();
    EXPECT_FALSE(world->raycast({nan, 0, 0}, {0, 0, 1}, kUnlimited, LayerMask::all(), hit));
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, nan, LayerMask::all(), hit));
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, -1, LayerMask::all(), hit));
    EXPECT_FALSE(world->sphereCast({0, 0, 0}, nan, {0, 0, 1}, 10, LayerMask::all(), hit));
    EXPECT_EQ(world->overlapSphere({0, 0, 0}, -2, LayerMask::all(), found), 0);
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 0}, 10, LayerMask::all(), hit)) << "no direction, no hit";
    // Six bad queries but three lines: the raycasts share one, while sphereCast and overlapSphere
    // have one each. The comparison adds 1 for a matching line and 0 otherwise.
    int lines = 0;
    for (const std::string& l : log::recent()) lines += l.find("unusable numbers") != std::string::npos;
    EXPECT_EQ(lines, 3) << "one line for each kind of query";
    EXPECT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, kUnlimited, LayerMask::all(), hit));
}

TEST_F(QueryTest, MeshColliderIsSolidFromTheFrontOfItsScaledTriangles) {
    SceneObject& o = object("Ground", {0, 0, 0});
    // Inactive while the scale and mesh are set, so the collider first enters the world complete.
    o.setActive(false);
    o.transform().setLocalScale({2, 1, 2});
    auto* mc = o.addComponent<MeshCollider>();
    mc->mesh = runtime.assets().find<Mesh>("plane");
    ASSERT_NE(mc->mesh, nullptr);
    o.setActive(true);
    RaycastHit hit;
    // The scaled plane reaches 10 from its centre, against 5 unscaled, so x 8 is a hit only if the
    // scale counts.
    ASSERT_TRUE(world->raycast({8, 3, -8}, {0, -1, 0}, kUnlimited, LayerMask::all(), hit)) << "10 x 10 plane scaled 2x";
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(world->raycast({12, 3, -8}, {0, -1, 0}, kUnlimited, LayerMask::all(), hit)) << "past its edge";
    EXPECT_FALSE(world->raycast({0, -3, 0}, {0, 1, 0}, kUnlimited, LayerMask::all(), hit)) << "from behind";
}

TEST_F(QueryTest, AColliderWithAnUnusableShapeWaitsUntilItIsFixed) {
    log::clearRecent();
    BoxCollider& b = box("Broken", {0, 0, 5}, {std::nanf(""), 1, 1});
    RaycastHit hit;
    EXPECT_FALSE(b.isInWorld());
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, kUnlimited, LayerMask::all(), hit));
    // Steps with the shape still bad must not add a line each; one in total is expected.
    frames(3);
    int lines = 0;
    for (const std::string& l : log::recent()) lines += l.find("'Broken'") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // A corrected size is picked up by the next step, with no need to disable or re-add the
    // collider.
    b.size = {1, 1, 1};
    frames(1);
    EXPECT_TRUE(b.isInWorld());
    EXPECT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, kUnlimited, LayerMask::all(), hit));
}

}  // namespace
}  // namespace gloam::test
