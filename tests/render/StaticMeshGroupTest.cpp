// Merged level geometry: the renderers below a group become one mesh per material and
// layer, in the same place in the world, the originals stop drawing, and what moves (or is
// kept out) is left alone.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/StaticMeshGroup.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam {
namespace {

// Compares what would be drawn before and after one frame, the frame in which the group does its
// merging. The scene is built so that each rule has an object to show it: two boxes that share a
// material and layer, a floor of another material, a box on layer 9, and a door named in keep.
// Walls is itself moved and turned, so a merged mesh that ignored the parent's transform, or
// applied it twice, would land elsewhere.
TEST(StaticMeshGroup, RenderersBelowItMergeByMaterialInPlaceAndStopDrawingThemselves) {
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(
materials:
  - {name: TestBrick}
  - {name: TestTile}
objects:
  - name: Walls
    position: [10, 0, 0]
    rotation: [0, 90, 0]
    components: [StaticMeshGroup: {keep: [Door]}]
    children:
      - {name: A, position: [0, 1, 0], components: [MeshRenderer: {mesh: box, material: TestBrick}]}
      - {name: B, position: [3, 1, 0], scale: [2, 2, 2], components: [MeshRenderer: {mesh: box, material: TestBrick}]}
      - {name: Floor, components: [MeshRenderer: {mesh: plane, material: TestTile}]}
      - {name: Shelf, layer: 9, position: [0, 2, 0], components: [MeshRenderer: {mesh: box, material: TestBrick}]}
      - name: Door
        children: [{name: Leaf, components: [MeshRenderer: {mesh: box, material: TestBrick}]}]
)", "Merge", &errors)) << errors.front().text();
    // Gathered before the step, because afterwards the original renderers are off and their places
    // could no longer be read from the list.
    RenderList before;
    before.gather(*runtime.scene());
    // Starts inside out, so the first item sets both corners.
    Mesh::Bounds world{Vec3(1e9f), Vec3(-1e9f)};
    for (const DrawItem& d : before.draws()) {
        // Leaves just A and B, the two that should merge: it passes over the floor by material,
        // Shelf by layer and the door's leaf by name.
        if (d.renderer->material->name() != "TestBrick" || d.layer != 0 || d.renderer->sceneObject().name() == "Leaf") continue;
        world.min = glm::min(world.min, d.centre - Vec3(d.radius));
        world.max = glm::max(world.max, d.centre + Vec3(d.radius));
    }
    runtime.step(1.0f / 60);

    Scene& scene = *runtime.scene();
    const MeshRenderer* bricks = scene.findByPath("Walls/Merged TestBrick")->getComponent<MeshRenderer>();
    ASSERT_NE(bricks, nullptr);
    // A count of 36 would mean that Shelf had been merged in across layers.
    EXPECT_EQ(bricks->mesh->triangleCount(), 24u) << "A and B, twelve triangles each";
    EXPECT_EQ(bricks->mesh->problem(), "");
    EXPECT_FALSE(scene.findByPath("Walls/A")->getComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(scene.findByPath("Walls/Door/Leaf")->getComponent<MeshRenderer>()->enabled()) << "kept out";
    EXPECT_NE(scene.findByPath("Walls/Merged TestTile"), nullptr);
    int merged = 0;
    // Searching backwards from position 0 can match only at the start of the name, so this counts
    // names that begin with Merged.
    for (const auto& t : scene.findByPath("Walls")->transform().children()) merged += t->sceneObject().name().rfind("Merged", 0) == 0;
    EXPECT_EQ(merged, 3) << "bricks, tiles, and the bricks of layer 9 apart";

    // In the world the merged bricks sit where the two boxes stood.
    RenderList after;
    after.gather(scene);
    int drawn = 0;
    for (const DrawItem& d : after.draws()) {
        ++drawn;
        if (d.renderer != bricks) continue;
        // The expected box was built from bounding spheres, which are looser than the boxes
        // themselves, so the centres need to agree only roughly.
        EXPECT_NEAR(glm::distance(d.centre, (world.min + world.max) * 0.5f), 0.0f, 0.8f);
    }
    // An original still drawing beside its merged copy would raise this count.
    EXPECT_EQ(drawn, 4) << "three merged meshes and the door";
}

}  // namespace
}  // namespace gloam
