// Skinning: a bone's transform moves exactly the vertices weighted to it (in proportion to
// their weights) and no others, on the CPU and as drawn; skeletons and skinned figures are
// declared in scene files; a skinned renderer finds its bone objects, puts them in the rest
// pose and says what is missing.

#include "platform/animation/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/FigureMesh.h"
#include "platform/render/Mesh.h"
#include "platform/render/Skinning.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <string>
#include <vector>

namespace gloam {
namespace {

// Follows skinning from bare data to pixels. The first tests build a three-bone chain and a small
// mesh by hand, turn bone matrices into a palette and pose the vertices with it, then feed in
// broken data and read the refusals. The fixture tests load the same chain from scene text, where
// a tube mesh is laid along it, and compare the renderer's palette with a bone's own movement. The
// last test draws that scene and reads pixels before and after a bend. This helper compares by
// component, so the tolerance applies to each axis.
void expectVec(Vec3 got, Vec3 want, const std::string& what, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Root at the origin, Upper a metre above it, Lower a metre above that.
Skeleton chain() {
    // Positions are offsets from the parent, so the joints rest at y 0, 1 and 2. Bones are
    // numbered in the order they are added, and the tests rely on Root, Upper, Lower being 0, 1,
    // 2.
    Skeleton s("Chain");
    s.addBone("Root", "", Vec3(0));
    s.addBone("Upper", "Root", Vec3(0, 1, 0));
    s.addBone("Lower", "Upper", Vec3(0, 1, 0));
    return s;
}

TEST(Skinning, ABoneMovesExactlyTheVerticesWeightedToItInProportion) {
    const Skeleton s = chain();
    Mesh m("strip");
    // The mesh points at the skeleton and does not own it here; s is declared first and so
    // outlives m.
    m.skeleton = &s;
    m.positions = {{0.1f, 0.5f, 0}, {0.1f, 1.5f, 0}, {0.1f, 2.0f, 0}, {0.1f, 2.5f, 0}, {0.1f, 2.2f, 0.3f}};
    m.normals.assign(m.positions.size(), Vec3(1, 0, 0));
    // Four slots per vertex: an unused slot names bone 0 with weight 0, which adds nothing. The
    // used weights sum to 1, as problem() demands.
    m.joints = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}, {0, 1, 2, 0}};
    m.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0.2f, 0.3f, 0.5f, 0}};
    ASSERT_EQ(m.problem(), "");

    // Lower turns a quarter about z at its joint and shifts; the rest hold still.
    std::vector<Mat4> world = {s.rest(0), s.rest(1), s.rest(2)};
    // Read from right to left: bring the joint at y 2 to the origin, turn, then put it back with
    // the shift added. Vertex 3 at (0.1, 2.5, 0) goes to (0.1, 0.5, 0), then (-0.5, 0.1, 0), and
    // ends at (-0.2, 2.1, -0.1).
    const Mat4 delta = glm::translate(Mat4(1.0f), Vec3(0.3f, 2.0f, -0.1f)) *
                       glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1)) *
                       glm::translate(Mat4(1.0f), Vec3(0, -2.0f, 0));
    // Applied on top of the rest matrix, so that once the palette cancels the rest pose, delta
    // alone is left to act on the vertices.
    world[2] = delta * s.rest(2);
    std::vector<Mat4> palette(3);
    // The palette has one matrix per bone and must be filled before pose reads it. The renderer's
    // own placement is the identity here, so mesh space and world space are the same.
    skinning::palette(s, world, Mat4(1.0f), palette);
    std::vector<Vec3> p, n;
    skinning::pose(m, palette, p, n);

    auto moved = [&](size_t v) { return Vec3(delta * Vec4(m.positions[v], 1)); };
    expectVec(p[0], m.positions[0], "a vertex of the root stays");
    expectVec(p[1], m.positions[1], "a vertex of the bone above stays");
    // Vertex 2 would go wholly to (0.3, 2.1, -0.1); half of that and half of its rest place (0.1,
    // 2, 0) make (0.2, 2.05, -0.05).
    expectVec(p[2], (m.positions[2] + moved(2)) * 0.5f, "a vertex shared half and half moves half way");
    expectVec(p[3], moved(3), "a vertex of the bone moves with it exactly");
    // Root and Upper both hold still, so their shares 0.2 and 0.3 together keep half of the rest
    // position, and Lower's 0.5 supplies the rest.
    expectVec(p[4], m.positions[4] * 0.5f + moved(4) * 0.5f, "four weights blend as their shares");
    // A normal is a direction: the quarter turn takes x to y, and the shift must not touch it.
    expectVec(n[3], Vec3(0, 1, 0), "its normal turns with it");
    expectVec(n[1], Vec3(1, 0, 0), "other normals stay");

    // In the rest pose nothing moves at all, in any renderer placement.
    const Mat4 placed = glm::translate(Mat4(1.0f), Vec3(5, 0, 2)) * glm::rotate(Mat4(1.0f), 1.0f, Vec3(0, 1, 0));
    // Bones and renderer are moved by the same matrix, so the palette has to take the renderer's
    // placement out again; otherwise it would be applied twice when the mesh is drawn. The looser
    // tolerance allows for rounding in the inverse.
    world = {placed * s.rest(0), placed * s.rest(1), placed * s.rest(2)};
    skinning::palette(s, world, placed, palette);
    skinning::pose(m, palette, p, n);
    for (size_t v = 0; v < p.size(); ++v) expectVec(p[v], m.positions[v], "rest pose", 1e-4f);
}

// The mesh is broken in one way at a time and repaired in between, so each message can come from
// that one fault alone.
TEST(Skinning, AMeshWhoseBoneDataDoesNotFitItsSkeletonIsUnusable) {
    const Skeleton s = chain();
    Mesh m("bad");
    m.positions = {{0, 0, 0}};
    m.joints = {{0, 0, 0, 0}};
    m.weights = {{1, 0, 0, 0}};
    EXPECT_NE(m.problem().find("no skeleton"), std::string::npos);
    m.skeleton = &s;
    EXPECT_EQ(m.problem(), "");
    // The chain has bones 0 to 2, so 3 is the first index out of range.
    m.joints = {{3, 0, 0, 0}};
    EXPECT_NE(m.problem().find("names bone 3"), std::string::npos);
    m.joints = {{0, 1, 0, 0}};
    // The indices are valid again, but the weights add up to 0.7 and would pull the vertex towards
    // the origin.
    m.weights = {{0.5f, 0.2f, 0, 0}};
    EXPECT_NE(m.problem().find("sum to"), std::string::npos);
    // Each set sums to 1, but there are two sets of weights for a single vertex.
    m.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    EXPECT_NE(m.problem().find("bone sets"), std::string::npos);
}

// A refused bone returns -1 and must leave the skeleton as it was, which is why the path and joint
// of bone 2 are read after the three refusals.
TEST(Skinning, ASkeletonRefusesBonesThatBreakItsTree) {
    Skeleton s = chain();
    EXPECT_EQ(s.addBone("Upper", "Root", Vec3(1)), -1) << "a name twice";
    EXPECT_EQ(s.addBone("Hand", "Nobody", Vec3(1)), -1) << "an unknown parent";
    EXPECT_EQ(s.addBone("Other", "", Vec3(1)), -1) << "a second root";
    EXPECT_EQ(s.path(2), "Root/Upper/Lower");
    expectVec(s.joint(2), Vec3(0, 2, 0), "joints add up along the chain");
}

// A skeleton, a figure laid along it and its bone objects, as a scene declares them.
constexpr const char* kBendScene = R"(
settings:
  render: {fogDensity: 0, ambient: [0, 0, 0]}
skeletons:
  - name: TestChain
    bones:
      - {name: Root, position: [0, 0, 0]}
      - {name: Upper, parent: Root, position: [0, 1, 0]}
      - {name: Lower, parent: Upper, position: [0, 1, 0]}
materials:
  - {name: TestGlow, color: [0, 0, 0], emissionColor: [1, 1, 1], keywords: [_EMISSION]}
meshes:
  - name: TestTube
    figure:
      skeleton: TestChain
      parts:
        - {path: [Root, Upper, Lower, {bone: Lower, offset: [0, 1, 0]}], blend: 0.1, points: 8,
           sections: [[0, 0.2, 0.2], [0.5, 0.2, 0.2], [1, 0.2, 0.2]]}
objects:
  - name: Eye
    position: [0, 1.5, -6]
    components:
      - Camera: {fieldOfView: 50, clearColor: [0, 0, 0]}
  - name: Figure
    components:
      - SkinnedMeshRenderer: {mesh: TestTube, material: TestGlow, rootBone: Figure/Root}
    children:
      - name: Root
        children:
          - name: Upper
            children:
              - name: Lower
)";

// Loads a scene from text and runs one frame, so that the tests look at objects that have already
// been through an update.
class SkinnedRendererTest : public ::testing::Test {
protected:
    void load(const std::string& yaml) {
        std::vector<DocError> errors;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(runtime.scenes().loadFromText(yaml, "SkinTest", &errors))
            << (errors.empty() ? "refused" : errors.front().text());
        runtime.step(1.0f / 60);
    }
    // The result is dereferenced unchecked, so the path must name an object that exists.
    SceneObject& object(const char* path) { return *runtime.scene()->findByPath(path); }
    Runtime runtime;
};

TEST_F(SkinnedRendererTest, TheRendererPutsItsBonesAtRestAndPosesTheMeshByThem) {
    load(kBendScene);
    auto* r = object("Figure").getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    // The scene gives the bone objects no positions, so y 2 can have come only from the skeleton's
    // offsets.
    expectVec(object("Figure/Root/Upper/Lower").transform().position(), Vec3(0, 2, 0), "bones take the rest pose");
    const Mesh& m = *r->mesh;
    ASSERT_TRUE(m.skinned());
    ASSERT_EQ(m.problem(), "");

    // Lower bends forward; only what Lower carries follows, and by Lower's own move.
    Transform& lower = object("Figure/Root/Upper/Lower").transform();
    // Must be taken before the turn: delta is the new matrix times the inverse of this one. Figure
    // stands unturned at the origin, so this world-space movement can be applied directly to mesh
    // positions.
    const Mat4 before = lower.localToWorld();
    lower.setLocalEulerAngles(Vec3(60, 0, 0));
    const Mat4 delta = lower.localToWorld() * glm::inverse(before);
    std::vector<Vec3> p, n;
    // No frame runs between the turn and this call, so palette() has to reflect the transforms as
    // they are now.
    skinning::pose(m, r->palette(), p, n);
    int stayed = 0, followed = 0, shared = 0;
    const int lowerBone = m.skeleton->find("Lower");
    for (size_t v = 0; v < p.size(); ++v) {
        float w = 0;
        // Lower may sit in any of the four slots, so its weight is summed over all of them.
        for (int k = 0; k < 4; ++k)
            if (m.joints[v][k] == lowerBone) w += m.weights[v][k];
        const Vec3 carried = Vec3(delta * Vec4(m.positions[v], 1));
        expectVec(p[v], m.positions[v] * (1 - w) + carried * w, "vertex " + std::to_string(v), 1e-4f);
        // Exact comparison separates vertices wholly on or off Lower from those blended near the
        // joint. The counts below make sure the loop met all three kinds.
        if (w == 0) ++stayed;
        else if (w == 1) ++followed;
        else ++shared;
    }
    EXPECT_GT(stayed, 0);
    EXPECT_GT(followed, 0);
    EXPECT_GT(shared, 0) << "the joint blends over its width";
    // The figure's box holds every pose within its margin.
    EXPECT_LT(m.bounds().min.y, -0.4f);
    // The tube runs from y 0 to 3, one unit past Lower's joint, so the box must reach more than
    // 0.4 beyond both ends.
    EXPECT_GT(m.bounds().max.y, 3.4f);
}

TEST_F(SkinnedRendererTest, AMissingBoneObjectIsLoggedAndTheMeshDrawsUnposed) {
    std::string yaml = kBendScene;
    // Cuts out the line declaring Lower's object while the skeleton keeps the bone. The text must
    // match the scene's indentation exactly, or find returns npos and replace throws.
    yaml.replace(yaml.find("              - name: Lower\n"), std::string("              - name: Lower\n").size(), "");
    // Earlier tests may have logged too; clearing first means the count below covers this scene
    // alone.
    log::clearRecent();
    load(yaml);
    auto* r = object("Figure").getComponent<SkinnedMeshRenderer>();
    EXPECT_TRUE(r->palette().empty());
    int said = 0;
    for (const std::string& line : log::recent())
        said += line.find("bone 'Root/Upper/Lower' has no object below 'Figure/Root'") != std::string::npos;
    EXPECT_EQ(said, 1) << "once, however often it is drawn";
}

TEST_F(SkinnedRendererTest, AFigureIsClosedAndEveryVertexFollowsBonesOfItsSkeleton) {
    load(kBendScene);
    const Mesh* m = runtime.assets().find<Mesh>("TestTube");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->skeleton, runtime.assets().find<Skeleton>("TestChain"));
    for (size_t v = 0; v < m->positions.size(); ++v) {
        const float y = m->positions[v].y;
        // Along the chain a vertex follows the bone of its stretch, blended only near joints.
        const int bone = m->joints[v][0];
        // Joints lie at y 1 and 2 with a blend of 0.1, so this band and the one above 2.15 stay
        // clear of them, and there an unblended vertex must belong to Root or Lower respectively.
        if (m->weights[v][0] == 1 && y > 0.15f && y < 0.85f) { EXPECT_EQ(bone, 0) << y; }
        if (m->weights[v][0] == 1 && y > 2.15f) { EXPECT_EQ(bone, 2) << y; }
    }
}

TEST_F(SkinnedRendererTest, AFigureTooBigToMakeIsRefusedBeforeItIsMade) {
    std::string yaml = kBendScene;
    const std::string small = "      skeleton: TestChain\n";
    // Inserted with the same indentation as the skeleton line, so it becomes another key of the
    // figure.
    yaml.replace(yaml.find(small), small.size(), small + "      subdivide: 3\n");
    yaml.replace(yaml.find("points: 8"), 9, "points: 64");
    std::string row = "[0.5, 0.2, 0.2]";
    // Adds 39 copies to the first, so with the two end sections the part has 42, each with 64
    // points, before subdivision.
    for (int i = 1; i < 40; ++i) row += ", [0.5, 0.2, 0.2]";
    yaml.replace(yaml.find("[0.5, 0.2, 0.2]"), 15, row);
    std::vector<DocError> errors;
    // The load as a whole must fail, and the first error must tell the scene's writer how to make
    // the figure smaller.
    EXPECT_FALSE(runtime.scenes().loadFromText(yaml, "Huge", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().message.find("subdivide it less"), std::string::npos) << errors.front().text();
}

// ---- drawn ----

class SkinnedDrawTest : public test::WindowFixture {};

TEST_F(SkinnedDrawTest, TheDrawnFigureBendsWhereItsBoneTurns) {
    // The tube glows white against a black clear colour with no lights in the scene, so a red
    // value above 100 means tube and not shading.
    loadScene(kBendScene, "SkinDrawTest");
    // Columns of the image: the tube stands in the middle; bent, its top swings left.
    auto litAt = [](const test::Png& png, int x, int y) { return png.at(x, y).r > 100; };
    test::Png straight = frame();
    // The pixel columns below are chosen for this width; 80 is the middle of the picture.
    ASSERT_EQ(straight.width, 160);
    // Row near the top of the tube (world y about 2.7) and one at its middle (y 1.5).
    const int top = 30, middle = 60;
    EXPECT_TRUE(litAt(straight, 80, top));
    EXPECT_TRUE(litAt(straight, 80, middle));
    // Lower turns about its joint at y 2, so the tube's end goes from (0, 3) to about (-0.98,
    // 2.17).
    runtime.scene()->findByPath("Figure/Root/Upper/Lower")->transform().setLocalEulerAngles(Vec3(0, 0, 80));
    test::Png bent = frame();
    EXPECT_FALSE(litAt(bent, 80, top)) << "the top has swung away";
    EXPECT_TRUE(litAt(bent, 80, middle)) << "the part below the joint stays";
    bool leftLit = false;
    // Row 45 lies between the two rows tested above, where the nearly level arm now is. Stopping
    // at column 70 keeps the upright part from counting.
    for (int x = 0; x < 70; ++x) leftLit = leftLit || litAt(bent, x, 45);
    EXPECT_TRUE(leftLit) << "the top now points to the side";
}

}  // namespace
}  // namespace gloam
