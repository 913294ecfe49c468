/*
 * Builds the built-in primitive meshes, checks mesh arrays for consistency and gives each mesh its
 * identity. Builders append vertices and indices through a few shared helpers; the round shapes
 * describe a profile as rings, which revolve sweeps about Y. A static initializer offers the
 * primitives to the asset store by name, through the same table that Mesh::primitive searches. The
 * destructor reports the id of a mesh that was copied to the GPU.
 */
#include "platform/render/Mesh.h"

#include "platform/animation/Skeleton.h"
#include "platform/render/GpuCopies.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace gloam {
namespace {

// Atomic, so meshes created on different threads still get distinct ids; the first id is 1.
std::atomic<uint64_t> g_nextMeshId{1};

uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Corners as seen from in front of the face: bottom-left, bottom-right, top-right, top-left.
void addQuad(Mesh& m, uint32_t bl, uint32_t br, uint32_t tr, uint32_t tl) {
    // Both triangles share the bl-tr diagonal and keep the order of the corners, so they face the
    // same way.
    m.indices.insert(m.indices.end(), {bl, br, tr, bl, tr, tl});
}

void buildBox(Mesh& m) {
    struct Face {
        Vec3 n, up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                          {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
    for (const Face& f : faces) {
        // The viewer's right for someone looking at the face from outside.
        const Vec3 right = glm::cross(f.n, f.up);
        // For the +X face right is +Z, so its bottom-left corner is (0.5, -0.5, -0.5). Each face
        // has four vertices of its own, 24 in all, because a shared corner could hold only one
        // normal.
        const Vec3 c = f.n * 0.5f, u = right * 0.5f, v = f.up * 0.5f;
        uint32_t bl = addVertex(m, c - u - v, f.n, {0, 0});
        uint32_t br = addVertex(m, c + u - v, f.n, {1, 0});
        uint32_t tr = addVertex(m, c + u + v, f.n, {1, 1});
        uint32_t tl = addVertex(m, c - u + v, f.n, {0, 1});
        addQuad(m, bl, br, tr, tl);
    }
}

void buildPlane(Mesh& m) {
    constexpr int kCells = 10;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i)
            addVertex(m, {-5.0f + i, 0, -5.0f + j}, {0, 1, 0}, {i / float(kCells), j / float(kCells)});
    // A row has 11 vertices for 10 cells, so at(3, 2) is 25. Counting starts at vertex 0, so the
    // mesh must be empty on entry.
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * (kCells + 1) + i); };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) addQuad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

void buildQuad(Mesh& m) {
    const Vec3 n(0, 0, -1);
    uint32_t bl = addVertex(m, {-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t br = addVertex(m, {0.5f, -0.5f, 0}, n, {1, 0});
    uint32_t tr = addVertex(m, {0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t tl = addVertex(m, {-0.5f, 0.5f, 0}, n, {0, 1});
    addQuad(m, bl, br, tr, tl);
}

// One ring of a surface of revolution about Y: its radius, height and the (radial, up)
// direction of its normal.
struct Ring {
    float radius, y, nr, ny;
};

// Revolves rings listed from top to bottom. Angle 0 is +X and grows toward +Z, which is
// to the right of a viewer looking at the surface from outside.
void revolve(Mesh& m, const std::vector<Ring>& rings, int segments) {
    // Needs at least two rings, the first and last at different heights: v divides by top -
    // bottom, giving 1 at the top and 0 at the bottom.
    const float top = rings.front().y, bottom = rings.back().y;
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings)
        for (int j = 0; j <= segments; ++j) {
            // The last column repeats the first one's place with u = 1, so a texture does not run
            // backwards across the closing segment.
            const float a = 2.0f * std::numbers::pi_v<float> * j / segments;
            const float c = std::cos(a), s = std::sin(a);
            addVertex(m, {r.radius * c, r.y, r.radius * s}, glm::normalize(Vec3(r.nr * c, r.ny, r.nr * s)),
                      {j / float(segments), (r.y - bottom) / (top - bottom)});
        }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        for (uint32_t j = 0; j < stride - 1; ++j) {
            const uint32_t tl = first + static_cast<uint32_t>(k) * stride + j, tr = tl + 1;
            const uint32_t bl = tl + stride, br = bl + 1;
            // Skip the triangle that collapses to a point at a pole.
            if (rings[k + 1].radius > 0) m.indices.insert(m.indices.end(), {bl, br, tr});
            if (rings[k].radius > 0) m.indices.insert(m.indices.end(), {bl, tr, tl});
        }
}

// Adds steps + 1 rings, with theta measured from +Y: 0 to 90 degrees for the upper half, 90 to 180
// for the lower. With 8 steps, k = 4 of the upper half is 45 degrees, so the radius and the height
// above centerY are both about 0.354.
void addHemisphereRings(std::vector<Ring>& rings, float centerY, bool upper, int steps) {
    for (int k = 0; k <= steps; ++k) {
        // From the pole to the equator for the upper half, the equator to the pole below.
        const float t = upper ? k / float(steps) : 1.0f + k / float(steps);
        const float theta = t * std::numbers::pi_v<float> * 0.5f;
        const float s = std::sin(theta), c = std::cos(theta);
        rings.push_back({0.5f * s, centerY + 0.5f * c, s, c});
    }
    // Exact zeros at the poles keep the pole test in revolve() honest.
    if (upper) rings[rings.size() - steps - 1].radius = 0;
    else rings.back().radius = 0;
}

void buildSphere(Mesh& m) {
    std::vector<Ring> rings;
    addHemisphereRings(rings, 0, true, 8);
    rings.pop_back();  // the equator is the first ring of the lower half
    addHemisphereRings(rings, 0, false, 8);
    // 17 rings make 16 bands of 48 triangles; the two pole bands lose 24 each, leaving 720.
    revolve(m, rings, 24);
}

void buildCapsule(Mesh& m) {
    std::vector<Ring> rings;
    // Both equator rings stay, at y 0.5 and -0.5: the band between them is the straight side, and
    // the hemispheres carry the height to 1 and -1.
    addHemisphereRings(rings, 0.5f, true, 8);
    addHemisphereRings(rings, -0.5f, false, 8);
    revolve(m, rings, 24);
}

void buildCylinder(Mesh& m) {
    constexpr int kSegments = 24;
    revolve(m, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, kSegments);
    for (float side : {1.0f, -1.0f}) {
        // The caps get vertices of their own, since the rim needs a vertical normal here and a
        // radial one on the side.
        const Vec3 n(0, side, 0);
        const uint32_t center = addVertex(m, {0, side, 0}, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(m.positions.size());
        for (int j = 0; j <= kSegments; ++j) {
            const float a = 2.0f * std::numbers::pi_v<float> * j / kSegments;
            const float c = std::cos(a), s = std::sin(a);
            addVertex(m, {0.5f * c, side, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (uint32_t j = 0; j < kSegments; ++j) {
            // Growing angles run counter-clockwise seen from above but clockwise from below, so
            // the bottom cap swaps its last two corners.
            if (side > 0) m.indices.insert(m.indices.end(), {center, first + j, first + j + 1});
            else m.indices.insert(m.indices.end(), {center, first + j + 1, first + j});
        }
    }
}

// Its side's normal leans up by the slope of a side that narrows from 0.5 to 0 over 2.
void buildCone(Mesh& m) {
    constexpr int kSegments = 24;
    // From tip to rim the side runs (0.5, -2), and its dot product with (2, 0.5) is 1 - 1 = 0;
    // revolve normalizes the result. The tip is a ring of 25 coincident vertices, so each column
    // keeps its own normal there.
    revolve(m, {{0, 1, 2, 0.5f}, {0.5f, -1, 2, 0.5f}}, kSegments);
    const Vec3 n(0, -1, 0);
    const uint32_t center = addVertex(m, {0, -1, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= kSegments; ++j) {
        const float a = 2.0f * std::numbers::pi_v<float> * j / kSegments;
        const float c = std::cos(a), s = std::sin(a);
        addVertex(m, {0.5f * c, -1, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (uint32_t j = 0; j < kSegments; ++j) m.indices.insert(m.indices.end(), {center, first + j + 1, first + j});
}

struct Primitive {
    const char* name;
    void (*build)(Mesh&);
};
// A row here is all a new primitive needs: lookup by name and primitiveNames both walk this table.
const Primitive kPrimitives[] = {{"box", buildBox},         {"plane", buildPlane},     {"quad", buildQuad},
                                 {"sphere", buildSphere},   {"capsule", buildCapsule}, {"cylinder", buildCylinder},
                                 {"cone", buildCone}};

const bool g_registered = [] {
    AssetStore::registerProvider<Mesh>([](std::string_view name) -> std::unique_ptr<Asset> {
        return Mesh::primitive(name);
    });
    return true;
}();

}  // namespace

Mesh::Mesh(std::string name) : Asset(std::move(name)), m_id(g_nextMeshId.fetch_add(1)) {}

Mesh::~Mesh() {
    if (m_copiedToGpu) gpu_copies::noteDestroyed(gpu_copies::Kind::Mesh, m_id);
}

Mesh::Bounds Mesh::bounds() const {
    if (hasPoseBounds) return poseBounds;
    if (positions.empty()) return {};
    // Starts from the first position, not from zero, so a mesh spanning x 5 to 7 gets that span
    // and not 0 to 7. Without a pose box, the scan runs on every call.
    Bounds b{positions[0], positions[0]};
    for (const Vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// The first failed check is the answer, so later ones may go unreported. A mesh with no data at
// all passes.
std::string Mesh::problem() const {
    if (indices.size() % 3 != 0)
        return "its index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    if (!normals.empty() && normals.size() != positions.size())
        return std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) + " positions";
    if (!uvs.empty() && uvs.size() != positions.size())
        return std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) + " positions";
    for (size_t i = 0; i < positions.size(); ++i)
        if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
            return "position " + std::to_string(i) + " is not finite";
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size())
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past its " +
                   std::to_string(positions.size()) + " positions";
    return skinProblem();
}

std::string Mesh::skinProblem() const {
    if (joints.empty() && weights.empty()) return {};
    if (joints.size() != positions.size() || weights.size() != positions.size())
        return std::to_string(joints.size()) + " bone sets and " + std::to_string(weights.size()) + " weights for " +
               std::to_string(positions.size()) + " positions";
    if (!skeleton) return "it has bone weights but no skeleton";
    for (size_t i = 0; i < joints.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float w = weights[i][k];
            // Tested before the sum is used, since a NaN sum would slip through the tolerance
            // comparison below.
            if (!std::isfinite(w) || w < 0) return "vertex " + std::to_string(i) + " has a weight that is no share";
            // A slot with weight 0 is not checked, so it may hold any bone number.
            if (w > 0 && joints[i][k] >= skeleton->boneCount())
                return "vertex " + std::to_string(i) + " names bone " + std::to_string(joints[i][k]) + " of the " +
                       std::to_string(skeleton->boneCount()) + " of skeleton '" + skeleton->name() + "'";
            sum += w;
        }
        // Leaves room for rounding: a sum of 0.9995 passes, 0.998 does not.
        if (std::abs(sum - 1.0f) > 1e-3f)
            return "the weights of vertex " + std::to_string(i) + " sum to " + std::to_string(sum) + ", not 1";
    }
    return {};
}

std::unique_ptr<Mesh> Mesh::primitive(std::string_view name) {
    for (const Primitive& p : kPrimitives)
        if (name == p.name) {
            auto mesh = std::make_unique<Mesh>(std::string(name));
            p.build(*mesh);
            // m_version starts at 1 and m_solidBoxVersion at 0, so the other primitives do not
            // match; for the box both are 1 until markChanged moves the version to 2.
            if (p.build == buildBox) mesh->m_solidBoxVersion = mesh->m_version;
            return mesh;
        }
    return nullptr;
}

const std::vector<std::string>& Mesh::primitiveNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Primitive& p : kPrimitives) n.emplace_back(p.name);
        return n;
    }();
    return names;
}

}  // namespace gloam
