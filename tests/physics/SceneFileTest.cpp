/*
 * Loads physics components from scene text and runs them, so both the parsed fields and the
 * resulting behaviour are checked. One scene holds mesh, box and capsule colliders, a body and a
 * mover; the other names a mesh that does not exist and must be refused with an error.
 */
#include "PhysicsTestSupport.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"

namespace gloam::test {
namespace {

TEST(PhysicsSceneFileTest, CollidersBodiesAndTheMoverLoadFromAScene) {
    Runtime runtime;
    std::vector<DocError> errors;
    const bool loaded = runtime.scenes().loadFromText(R"(
objects:
  - name: Ground
    layer: Walls
    components:
      - MeshCollider: {mesh: plane}
  - name: Exit
    position: [0, 1, 4]
    components:
      - BoxCollider: {size: [2, 2, 2], isTrigger: true, center: [0, 0.5, 0]}
      - ReportLog: {}
  - name: Crate
    position: [3, 2, 0]
    components:
      - BoxCollider: {size: [0.5, 0.5, 0.5]}
      - Rigidbody: {mass: 2, drag: 0.5, useGravity: true, velocity: [0, 0, 1]}
  - name: Pillar
    position: [-3, 1, 0]
    components:
      - CapsuleCollider: {radius: 0.3, height: 3, direction: 2}
  - name: Player
    tag: Player
    layer: Player
    position: [0, 1.2, 0]
    components:
      - CharacterMover: {height: 1.8, radius: 0.4, stepOffset: 0.25, slopeLimit: 50, skinWidth: 0.05}
)", "physics-file", &errors);
    ASSERT_TRUE(loaded) << (errors.empty() ? "" : errors[0].text());
    Scene& scene = *runtime.scene();
    PhysicsWorld& world = *PhysicsWorld::of(scene);
    // One mesh, two boxes, one capsule and the mover, which counts as a collider itself.
    EXPECT_EQ(world.colliderCount(), 5u);
    auto* mover = scene.findObject("Player")->getComponent<CharacterMover>();
    EXPECT_FLOAT_EQ(mover->stepOffset, 0.25f);
    EXPECT_FLOAT_EQ(scene.findObject("Crate")->getComponent<Rigidbody>()->mass, 2.0f);
    EXPECT_EQ(scene.findObject("Ground")->getComponent<MeshCollider>()->mesh->name(), "plane");
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({2, 5, 2}, {0, -1, 0}, kUnlimited, LayerMask::of(layers::Walls), hit));
    EXPECT_EQ(hit.object->name(), "Ground");
    ASSERT_TRUE(world.raycast({-3, 1, -5}, {0, 0, 1}, kUnlimited, LayerMask::all(), hit));
    // Half of the height 3 puts the near tip at z -1.5, so the ray from z -5 travels 3.5.
    EXPECT_NEAR(hit.distance, 5.0f - 1.5f, 1e-3f) << "the capsule lies along z";
    // Sixty moves at 3 a second cover about 3 units. The exit volume starts at z 4 - 1 = 3 and the
    // mover's radius is 0.4, so contact comes near z 2.6.
    for (int i = 0; i < 60; ++i) {
        runtime.step(1.0f / 60);
        mover->simpleMove({0, 0, 3});
    }
    EXPECT_TRUE(mover->isGrounded());
    // Half the height, 1.8 / 2, plus the skin width: the capsule rests one skin above the ground.
    EXPECT_NEAR(mover->transform().position().y, 0.9f + 0.05f, 0.01f);
    auto* exit = scene.findObject("Exit")->getComponent<ReportLog>();
    ASSERT_FALSE(exit->lines.empty());
    EXPECT_EQ(exit->lines.front(), "enter Player");
    // At rest the crate's centre is half its size, 0.25, above the ground.
    EXPECT_LT(scene.findObject("Crate")->transform().position().y, 0.3f) << "fell onto the ground";
}

TEST(PhysicsSceneFileTest, AMeshColliderNamingNoMeshIsRefusedWithItsPlace) {
    Runtime runtime;
    std::vector<DocError> errors;
    EXPECT_FALSE(runtime.scenes().loadFromText(R"(
objects:
  - name: Ground
    components:
      - MeshCollider: {mesh: teapot}
)", "bad-mesh", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].text().find("no mesh named 'teapot'"), std::string::npos) << errors[0].text();
}

}  // namespace
}  // namespace gloam::test
