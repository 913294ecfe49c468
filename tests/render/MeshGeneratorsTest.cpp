// The mesh generators: every surface they make is closed (each edge has exactly one
// neighbour running the other way), faces outward (positive volume, vertex normals on the
// outside) and has no triangle without area; subdivision and displacement keep that; and
// scene files name such meshes or are refused with the place of the fault.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace gloam {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;


// What inspect() finds in one mesh. A sound closed surface leaves the three counts at 0 and has a
// positive volume.
struct Shape {
    int degenerate = 0;     // triangles without area or with a corner twice
    int unmatched = 0;      // directed edges without exactly one twin the other way
    int inwardNormals = 0;  // vertex normals against the faces they belong to
    float volume = 0;       // signed, by the outward face normals
};

// Edges are compared by welded position and not by vertex index. A mesh may hold several vertices
// at one place, with different normals or texture coordinates, and by index such a seam would look
// like a hole.
Shape inspect(const Mesh& m) {
    Shape s;
    std::vector<int> id;
    meshgen::weldPositions(m, id);
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        const Vec3 a = m.positions[i[0]], b = m.positions[i[1]], c = m.positions[i[2]];
        // The triangles are wound so that the plain cross product points into the body, hence the
        // minus sign. A generator that winds the other way shows up as a negative volume and as
        // inward normals.
        const Vec3 outward = -glm::cross(b - a, c - a);
        // The length is twice the area. The ids are compared as well, because corners closer
        // together than the weld tolerance become one point and the triangle falls to a line.
        if (glm::length(outward) < 1e-9f || id[i[0]] == id[i[1]] || id[i[1]] == id[i[2]] || id[i[0]] == id[i[2]])
            ++s.degenerate;
        // The signed volume of the tetrahedron between the origin and the triangle. Over a closed
        // surface the parts outside cancel, wherever the origin lies. For a centred unit box each
        // of the 12 triangles gives 0.5 / 6, which adds up to 1.
        s.volume += glm::dot(a, outward) / 6.0f;
        for (int k = 0; k < 3; ++k) {
            ++directed[{id[i[k]], id[i[(k + 1) % 3]]}];
            // Skipped when there is not one normal for each position, since the index could then
            // run past the end; expectClosedAndOutward() reports the differing sizes itself. A
            // normal lying in the plane of its face counts as wrong too.
            if (m.normals.size() == m.positions.size() && glm::dot(m.normals[i[k]], outward) <= 0) ++s.inwardNormals;
        }
    }
    // In a closed surface two neighbouring triangles run along their shared edge in opposite
    // directions. A hole leaves an edge without its twin, while a flipped triangle or a third face
    // on an edge makes one direction occur twice.
    for (const auto& [edge, count] : directed) {
        auto twin = directed.find({edge.second, edge.first});
        if (count != 1 || twin == directed.end() || twin->second != 1) ++s.unmatched;
    }
    return s;
}

// The triangle count is needed beside the others, because an empty mesh has no bad triangles or
// edges either. The checks do not stop at the first failure, so one run shows everything wrong
// with a shape.
void expectClosedAndOutward(const Mesh& m, const std::string& what) {
    const Shape s = inspect(m);
    EXPECT_GT(m.triangleCount(), 0u) << what;
    EXPECT_EQ(s.degenerate, 0) << what << ": triangles without area";
    EXPECT_EQ(s.unmatched, 0) << what << ": edges that do not close the surface";
    EXPECT_EQ(s.inwardNormals, 0) << what << ": normals facing in";
    EXPECT_GT(s.volume, 0) << what << ": faces turned inward";
    EXPECT_EQ(m.normals.size(), m.positions.size()) << what;
    EXPECT_EQ(m.uvs.size(), m.positions.size()) << what;
    EXPECT_EQ(m.problem(), "") << what;
}

struct Made {
    const char* what;
    std::function<void(Mesh&)> make;
};

// Pairs of radius and height, listed upwards. Neither end has radius 0, so a lathe must close both
// with caps.
const std::vector<Vec2> kVase = {{0.2f, 0}, {0.35f, 0.1f}, {0.4f, 0.5f}, {0.15f, 0.8f}, {0.18f, 1.0f}};

// The shapes cover the ways a surface can end or turn: capped, run out to a point, listed in
// reverse, bent, refined and mirrored. A new generator, or a new way for one to close its ends,
// belongs here as another row.
const Made kShapes[] = {
    {"a lathe with flat caps", [](Mesh& m) { meshgen::lathe(m, kVase, 24); }},
    {"the same profile listed downwards", [](Mesh& m) { meshgen::lathe(m, std::vector<Vec2>(kVase.rbegin(), kVase.rend()), 24); }},
    {"a lathe from pole to pole", [](Mesh& m) {
         meshgen::lathe(m, std::vector<Vec2>{{0, 0}, {0.3f, 0.2f}, {0.25f, 0.7f}, {0, 1}}, 16);
     }},
    {"a loft round a bend, capped", [](Mesh& m) {
         const std::vector<meshgen::LoftSection> s = {{{0, 0, 0}, {0.2f, 0.1f}, 0},
                                                      {{0, 1, 0}, {0.15f, 0.1f}, 0},
                                                      {{0.5f, 1.4f, 0}, {0.1f, 0.1f}, 30},
                                                      {{1, 1.4f, 0.2f}, {0.05f, 0.08f}, 0}};
         meshgen::loft(m, meshgen::ellipse(10), s, {0, 0, 1});
     }},
    {"a loft closing to a point at both ends", [](Mesh& m) {
         // The first and last sections have size 0, so a whole ring shrinks to one point there.
         // Quads drawn to such a ring would each hold a triangle without area, which the check
         // would count.
         const std::vector<meshgen::LoftSection> s = {
             {{0, 0, 0}, {0, 0}, 0}, {{0, 0.1f, 0}, {0.1f, 0.1f}, 0}, {{0, 0.5f, 0.1f}, {0.05f, 0.05f}, 0}, {{0, 0.8f, 0.3f}, {0, 0}, 0}};
         meshgen::loft(m, meshgen::ellipse(8), s);
     }},
    {"an extrusion along a curve", [](Mesh& m) {
         std::vector<Vec3> path;
         std::vector<float> scales;
         for (int i = 0; i <= 12; ++i) {
             // Runs from 0 to pi in 12 steps, giving 13 points and as many scales. The path is
             // half an ellipse that also climbs in z, so its two ends lie apart; the scale grows
             // from 0.1 at the ends to 0.15 at the middle.
             const float a = static_cast<float>(i) / 12 * kPi;
             path.emplace_back(std::cos(a), std::sin(a) * 0.5f, static_cast<float>(i) * 0.1f);
             scales.push_back(0.1f + 0.05f * std::sin(a));
         }
         meshgen::extrude(m, meshgen::ellipse(7), path, scales);
     }},
    {"a subdivided box", [](Mesh& m) {
         m = std::move(*Mesh::primitive("box"));
         meshgen::subdivide(m, 2);
     }},
    {"a subdivided, displaced lathe", [](Mesh& m) {
         meshgen::lathe(m, kVase, 12);
         meshgen::subdivide(m, 1);
         meshgen::displace(m, {0.03f, 6, 3, 5});
     }},
    {"two parts merged, one mirrored", [](Mesh& m) {
         Mesh part("part");
         meshgen::lathe(part, kVase, 10);
         meshgen::append(m, part, glm::translate(Mat4(1.0f), Vec3(1, 0, 0)));
         // The rightmost matrix acts first: the part moves to x = 1 and is then mirrored to x =
         // -1. Mirroring turns the winding round, so append() has to turn the triangles back. With
         // a radius of at most 0.4 the two parts do not touch and share no edges.
         meshgen::append(m, part, glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)) * glm::translate(Mat4(1.0f), Vec3(1, 0, 0)));
     }},
};

TEST(MeshGenerators, EverySurfaceIsClosedFacesOutAndHasNoTriangleWithoutArea) {
    for (const Made& made : kShapes) {
        Mesh m("test");
        made.make(m);
        expectClosedAndOutward(m, made.what);
    }
}

TEST(MeshGenerators, ALatheEnclosesTheVolumeOfItsProfile) {
    // A capped cylinder of radius 0.5 and height 2: a polygon of n sides holds
    // n/2 sin(2 pi / n) of the circle's area.
    const int n = 64;
    Mesh m("cylinder");
    meshgen::lathe(m, std::vector<Vec2>{{0.5f, 0}, {0.5f, 2}}, n);
    // Radius squared is 0.25 and the height 2. With 64 sides the result is about 1.5683 against
    // 1.5708 for a true cylinder, a gap far above the tolerance, so the polygon's own area has to
    // be used.
    const float expected = 0.25f * 2.0f * (n / 2.0f) * std::sin(2 * kPi / n);
    EXPECT_NEAR(inspect(m).volume, expected, 1e-4f);
    // The side's normals point straight out; the caps' straight up and down.
    for (size_t v = 0; v < m.positions.size(); ++v) {
        const Vec3 p = m.positions[v], nrm = m.normals[v];
        // Leaves out the caps. A cap vertex on the axis would also have no direction to compare
        // with, since normalizing a zero vector gives no usable number.
        if (std::abs(nrm.y) > 0.99f) continue;
        EXPECT_NEAR(glm::dot(nrm, glm::normalize(Vec3(p.x, 0, p.z))), 1.0f, 1e-3f);
    }
}

// Every step splits each triangle into four: the box goes from 12 to 48 and then to 192. The
// volume must fall below the box's 1 without collapsing, and no vertex may lie farther out than
// the old corners, at sqrt(3) / 2 from the centre.
TEST(MeshGenerators, SubdivisionQuadruplesTrianglesAndRoundsCornersInward) {
    Mesh m = std::move(*Mesh::primitive("box"));
    meshgen::subdivide(m, 1);
    EXPECT_EQ(m.triangleCount(), 48u);
    meshgen::subdivide(m, 1);
    EXPECT_EQ(m.triangleCount(), 192u);
    const Shape s = inspect(m);
    EXPECT_LT(s.volume, 1.0f) << "the surface shrinks toward its limit";
    EXPECT_GT(s.volume, 0.3f);
    for (const Vec3& p : m.positions) EXPECT_LE(glm::length(p), std::sqrt(3.0f) * 0.5f + 1e-5f);
}

TEST(MeshGenerators, DisplacementMovesSeamVerticesTogetherAndAlongTheirNormal) {
    Mesh m("sphere");
    meshgen::lathe(m, std::vector<Vec2>{{0, -1}, {0.7f, -0.7f}, {1, 0}, {0.7f, 0.7f}, {0, 1}}, 16);
    meshgen::subdivide(m, 1);
    // displace() changes the mesh in place, so the old positions are copied first. Comparing by
    // index relies on it keeping the number and order of the vertices.
    const Mesh before = m;
    // A constant offset makes the expected distance the same everywhere: 0.1 along a normal of
    // length 1.
    meshgen::displace(m, [](Vec3, Vec3) { return 0.1f; });
    for (size_t v = 0; v < m.positions.size(); ++v)
        EXPECT_NEAR(glm::length(m.positions[v] - before.positions[v]), 0.1f, 1e-4f);
    // Vertices that share a place must also share the direction they move in. If two of them went
    // apart, they would no longer weld and the seam would open into edges without a twin.
    EXPECT_EQ(inspect(m).unmatched, 0);
}

// Welding: every vertex lies within the tolerance of the first vertex of its id, the ids'
// first vertices are farther apart than that, ids count up in order of first use, and equal
// positions (0 and -0 alike) share an id. Clusters of points a hair apart test the search
// across cell borders; exact repeats the quick way; a point that is not finite stays alone.
TEST(MeshGenerators, WeldingGivesEveryPositionWithinTheToleranceOneId) {
    // A small generator of its own, which yields the same points on every platform. The unsigned
    // product wraps round by the rules of the language, and the top 24 bits fit a float exactly,
    // so unit() gives values from 0 up to but not including 1.
    uint32_t seed = 12345;
    auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // With a tolerance of 0 only equal positions may share an id.
    for (const float epsilon : {1e-5f, 1e-3f, 0.0f}) {
        Mesh m("points");
        for (int cluster = 0; cluster < 300; ++cluster) {
            const Vec3 centre(unit() * 4 - 2, unit() * 4 - 2, unit() * 4 - 2);
            for (int k = 0; k < 6; ++k) {
                // The first two points of a cluster repeat its centre exactly. The others lie up
                // to 0.75 epsilon away on each axis, so up to about 1.3 epsilon in all, and some
                // fall inside the tolerance and some outside. With epsilon 0 all six coincide.
                const float spread = k < 2 ? 0.0f : epsilon * 1.5f;
                m.positions.push_back(centre + spread * Vec3(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f));
            }
        }
        // 0 and -0 compare as equal but differ in their bits, so a lookup by raw bytes would give
        // these two points different ids. The two NaN points below are the reverse case: a NaN
        // equals nothing, not even itself.
        m.positions.push_back({0.0f, -0.0f, 0.5f});
        m.positions.push_back({-0.0f, 0.0f, 0.5f});
        m.positions.push_back({std::nanf(""), 0, 0});
        m.positions.push_back({std::nanf(""), 0, 0});
        std::vector<int> id;
        const int ids = meshgen::weldPositions(m, id, epsilon);
        std::vector<int> firstOf;
        for (size_t v = 0; v < m.positions.size(); ++v) {
            const size_t i = static_cast<size_t>(id[v]);
            // An id seen for the first time must be the next free number. One that skips ahead, or
            // a negative one turned into a huge index, is stopped by the assertion below before it
            // is used to read firstOf.
            if (i == firstOf.size()) firstOf.push_back(static_cast<int>(v));
            ASSERT_LT(i, firstOf.size()) << "ids count up in order of first use";
            const Vec3 p = m.positions[v];
            if (!std::isfinite(p.x)) {
                EXPECT_EQ(firstOf[i], static_cast<int>(v)) << "a point that is not finite has its own id";
                continue;
            }
            EXPECT_LE(glm::length(m.positions[static_cast<size_t>(firstOf[i])] - p), epsilon) << v;
        }
        EXPECT_EQ(ids, static_cast<int>(firstOf.size()));
        // If two first vertices lay within the tolerance of each other, the later one should have
        // joined the earlier one's id. The search through all pairs is slow but does not depend on
        // how the welding finds its neighbours.
        for (size_t a = 0; a < firstOf.size(); ++a)
            for (size_t b = a + 1; b < firstOf.size(); ++b) {
                const Vec3 pa = m.positions[static_cast<size_t>(firstOf[a])], pb = m.positions[static_cast<size_t>(firstOf[b])];
                if (std::isfinite(pa.x) && std::isfinite(pb.x)) ASSERT_GT(glm::length(pa - pb), epsilon) << a << " " << b;
            }
        // Four points were added after the 300 clusters of six, so this is index 1800, the first
        // of the two zero points.
        const size_t zeros = m.positions.size() - 4;
        EXPECT_EQ(id[zeros], id[zeros + 1]);
    }
}

TEST(MeshGenerators, NoiseIsRepeatableSmoothAndBounded) {
    // The limits start the wrong way round so that the samples replace them; starting at 0 would
    // hide noise that stays on one side.
    float lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 p(static_cast<float>(i) * 0.137f, static_cast<float>(i % 17) * 0.31f, static_cast<float>(i % 5));
        const float n = meshgen::noise(p, 3, 4);
        EXPECT_EQ(n, meshgen::noise(p, 3, 4));
        // A move of 0.001 may change the value by less than 0.02, so a jump at the border of a
        // noise cell would be caught wherever a sample lies beside one.
        EXPECT_LT(std::abs(meshgen::noise(p + Vec3(1e-3f, 0, 0), 3, 4) - n), 0.02f) << "smooth";
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.8f) << "and not flat";
    EXPECT_NE(meshgen::noise(Vec3(0.5f), 3, 1), meshgen::noise(Vec3(0.5f), 3, 2)) << "seeds differ";
}

// ---- scene files ----

class MeshDeclarationTest : public ::testing::Test {
protected:
    // Gives the result of the load and, when asked, the reasons for a refusal, which the test of
    // bad declarations compares with their places.
    bool load(const std::string& yaml, std::vector<DocError>* errors = nullptr) {
        return runtime.scenes().loadFromText(yaml, "MeshDeclarationTest", errors);
    }
    Runtime runtime;
};

// One scene declares a lathe, a loft and an extrusion by name. The horn is used by no object, so
// it is looked up among the assets, while the vase is reached through the renderer that names it.
TEST_F(MeshDeclarationTest, AMeshDeclaredInASceneIsNamedLikeAPrimitive) {
    ASSERT_TRUE(load(R"(
meshes:
  - name: TestVase
    lathe: {profile: [[0.2, 0], [0.35, 0.1], [0.4, 0.5], [0.15, 0.8]], segments: 20}
    subdivide: 1
    displace: {amplitude: 0.01, frequency: 6, seed: 3}
  - name: TestHorn
    loft: {sections: [{at: [0, 0, 0], size: [0.1, 0.1]}, {at: [0, 0.3, 0.1], size: [0, 0]}], points: 10}
  - name: TestPipe
    extrude: {path: [[0, 0, 0], [0, 2, 0], [1, 2, 0]], radii: [0.05, 0.05], points: 8}
objects:
  - name: Vase
    components: [{MeshRenderer: {mesh: TestVase}}]
  - name: Pipe
    components: [{MeshRenderer: {mesh: TestPipe}}]
)"));
    const Mesh* vase = runtime.scene()->findByPath("Vase")->getComponent<MeshRenderer>()->mesh;
    ASSERT_NE(vase, nullptr);
    EXPECT_EQ(vase->name(), "TestVase");
    // Four profile points make 3 bands of 20 segments with 2 triangles each, 120 in all, and one
    // subdivision makes 480 of them. The caps come on top of that, so the count must be greater
    // and not equal.
    EXPECT_GT(vase->triangleCount(), 4u * 2 * 20 * 3);
    expectClosedAndOutward(*vase, "the declared vase");
    for (const char* name : {"TestHorn", "TestPipe"}) {
        const Mesh* m = runtime.assets().find<Mesh>(name);
        ASSERT_NE(m, nullptr) << name;
        expectClosedAndOutward(*m, name);
    }
}

TEST_F(MeshDeclarationTest, ABadDeclarationIsRefusedAtItsPlace) {
    // Where a row breaks several rules, its message shows which check comes first: the row with
    // two generators also has a loft without sections, yet it is the number of generators that is
    // reported.
    struct Case {
        const char* declaration;
        const char* message;
    } cases[] = {
        {"{name: A, lathe: {profile: [[0, 0]]}}", "a lathe needs a profile of at least 2"},
        {"{name: A, lathe: {profile: [[0, 0], [1, 1]], segments: 2}}", "segments is 3..256, not 2"},
        {"{name: A, loft: {sections: [{at: [0, 0, 0]}]}}", "a loft needs at least 2 sections"},
        {"{name: A, extrude: {path: [[0, 0, 0], [0, 1, 0]], scales: [1]}}", "one scale per path point"},
        {"{name: A, subdivide: 1}", "mesh 'A' needs a generator"},
        {"{name: A, lathe: {profile: [[0, 0], [1, 1]]}, loft: {sections: []}}", "a mesh has one generator"},
        {"{name: A, lathe: {profile: [[0, 0], [1, 1]]}, subdivide: 9}", "subdivide is 0..4, not 9"},
        {"{name: A, lathe: {profile: [[0, 0], [1, 1]]}, colour: red}", "a mesh has no key 'colour'"},
        {"{name: box, lathe: {profile: [[0, 0], [1, 1]]}}", "'box' is a built-in primitive"},
        {"{name: A, figure: {skeleton: Nobody, parts: []}}", "no skeleton named 'Nobody'"},
    };
    for (const Case& c : cases) {
        std::vector<DocError> errors;
        EXPECT_FALSE(load(std::string("meshes:\n  - ") + c.declaration + "\nobjects: []\n", &errors)) << c.declaration;
        // Stops here if nothing was reported, because front() must not be called on an empty
        // vector.
        ASSERT_FALSE(errors.empty()) << c.declaration;
        EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << errors.front().message;
        EXPECT_EQ(errors.front().mark.line, 2) << c.declaration;
    }
}

}  // namespace
}  // namespace gloam
