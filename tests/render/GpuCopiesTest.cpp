// The renderer frees its copies of meshes and textures once they are destroyed: loading the
// same level again and again keeps the number of copies the GPU holds where the first load
// left it. Skips when no display can be opened.

#include "platform/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <string>

namespace gloam {
namespace {

class GpuCopiesTest : public test::WindowFixture {};

// A merged group and a mesh made in code are new meshes at every load.
const char* const kLevel = R"(
meshes:
  - {name: CopiesVase, lathe: {profile: [[0.2, 0], [0.35, 0.1], [0.15, 0.8]], segments: 12}}
objects:
  - name: Eye
    position: [0, 1, -4]
    components: [Camera: {fieldOfView: 60}]
  - name: Walls
    components: [StaticMeshGroup: {}]
    children:
      - {name: A, position: [-1, 0, 0], components: [MeshRenderer: {mesh: box}]}
      - {name: B, position: [1, 0, 0], components: [MeshRenderer: {mesh: box}]}
  - {name: Vase, components: [MeshRenderer: {mesh: CopiesVase}]}
)";

TEST_F(GpuCopiesTest, LoadingALevelAgainKeepsAsManyCopiesAsTheFirstLoad) {
    if (!window) GTEST_SKIP() << "no display";
    loadScene(kLevel, "copies-0");
    runtime.step(1.0f / 60);
    frame();
    const size_t meshes = window->renderer().meshCopies();
    const size_t textures = window->renderer().textureCopies();
    ASSERT_GT(meshes, 0u);
    for (int i = 1; i <= 3; ++i) {
        loadScene(kLevel, "copies-" + std::to_string(i));
        runtime.step(1.0f / 60);
        frame();
        EXPECT_EQ(window->renderer().meshCopies(), meshes) << "load " << i;
        EXPECT_EQ(window->renderer().textureCopies(), textures) << "load " << i;
    }
}

}  // namespace
}  // namespace gloam
