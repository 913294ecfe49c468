#include "platform/render/MeshGenerators.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace gloam::meshgen {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// The outward normal of a face, its length twice the area (corners counter-clockwise seen
// from in front, so the cross product points behind the face).
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) { return -glm::cross(b - a, c - a); }

void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 n = faceNormal(m.positions[a], m.positions[b], m.positions[c]);
    if (glm::dot(n, n) < 1e-16f) return;  // no area: a pole or a collapsed section
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Joins two rings of `count + 1` vertices (the last repeats the first for the texture
// seam): `lower` first along the surface's direction, `upper` after it, corners running
// to the viewer's right as the ring index grows.
void joinRings(Mesh& m, uint32_t lower, uint32_t upper, int count) {
    for (int j = 0; j < count; ++j) {
        const uint32_t bl = lower + static_cast<uint32_t>(j), br = bl + 1;
        const uint32_t tl = upper + static_cast<uint32_t>(j), tr = tl + 1;
        addTriangle(m, bl, br, tr);
        addTriangle(m, bl, tr, tl);
    }
}

// A flat cap over a ring of `count + 1` vertices, facing `normal`.
void addCap(Mesh& m, uint32_t ring, int count, Vec3 normal) {
    Vec3 centre(0.0f);
    for (int j = 0; j < count; ++j) centre += m.positions[ring + static_cast<uint32_t>(j)];
    centre /= static_cast<float>(count);
    // Project the outline on its own plane for the cap's texture.
    Vec3 ax = m.positions[ring] - centre;
    ax -= normal * glm::dot(ax, normal);
    const float radius = glm::length(ax);
    if (radius < 1e-7f) return;
    ax /= radius;
    const Vec3 ay = glm::cross(normal, ax);
    auto uvOf = [&](Vec3 p) {
        const Vec3 d = p - centre;
        return Vec2(0.5f + 0.5f * glm::dot(d, ax) / radius, 0.5f + 0.5f * glm::dot(d, ay) / radius);
    };
    const uint32_t c = addVertex(m, centre, normal, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= count; ++j) {
        const Vec3 p = m.positions[ring + static_cast<uint32_t>(j)];
        addVertex(m, p, normal, uvOf(p));
    }
    // The ring may run either way round the normal; the corners follow it.
    Vec3 turn(0.0f);
    for (int j = 0; j < count; ++j)
        turn += faceNormal(centre, m.positions[first + static_cast<uint32_t>(j)], m.positions[first + static_cast<uint32_t>(j) + 1]);
    const bool forward = glm::dot(turn, normal) > 0;
    for (int j = 0; j < count; ++j) {
        const uint32_t a = first + static_cast<uint32_t>(j), b = a + 1;
        if (forward) addTriangle(m, c, a, b);
        else addTriangle(m, c, b, a);
    }
}

// Any unit vector across `t`, close to `hint` where it can be.
Vec3 across(Vec3 t, Vec3 hint) {
    Vec3 y = hint - t * glm::dot(hint, t);
    if (glm::dot(y, y) < 1e-8f) {
        const Vec3 other = std::abs(t.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        y = other - t * glm::dot(other, t);
    }
    return glm::normalize(y);
}

uint32_t hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u + static_cast<uint32_t>(x) * 0x85EBCA6Bu + static_cast<uint32_t>(y) * 0xC2B2AE35u +
                 static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, int z, uint32_t seed) { return static_cast<float>(hash(x, y, z, seed) & 0xFFFFFF) / 8388607.5f - 1.0f; }

float valueNoise(Vec3 p, uint32_t seed) {
    const Vec3 f = glm::floor(p);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
    const Vec3 t = p - f;
    const Vec3 s = t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    auto at = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz, seed); };
    const float x00 = glm::mix(at(0, 0, 0), at(1, 0, 0), s.x), x10 = glm::mix(at(0, 1, 0), at(1, 1, 0), s.x);
    const float x01 = glm::mix(at(0, 0, 1), at(1, 0, 1), s.x), x11 = glm::mix(at(0, 1, 1), at(1, 1, 1), s.x);
    return glm::mix(glm::mix(x00, x10, s.y), glm::mix(x01, x11, s.y), s.z);
}

// Up to eight bones and their shares, for blending bone weights.
struct Influences {
    std::array<int, 8> bone{};
    std::array<float, 8> weight{};
    int count = 0;
    void add(int b, float w) {
        if (!(w > 0)) return;
        for (int i = 0; i < count; ++i)
            if (bone[i] == b) {
                weight[i] += w;
                return;
            }
        if (count < 8) {
            bone[count] = b;
            weight[count++] = w;
            return;
        }
        // Full: the weakest gives way.
        int weakest = 0;
        for (int i = 1; i < count; ++i)
            if (weight[i] < weight[weakest]) weakest = i;
        if (w > weight[weakest]) {
            bone[weakest] = b;
            weight[weakest] = w;
        }
    }
    void addVertex(const Mesh& m, size_t v, float share) {
        for (int k = 0; k < 4; ++k) add(m.joints[v][k], m.weights[v][k] * share);
    }
    // The four strongest, summing to 1.
    void write(glm::u8vec4& joints, Vec4& weights) const {
        // Strongest first (an insertion sort: at most eight entries).
        std::array<int, 8> order{};
        for (int i = 0; i < count; ++i) {
            int at = i;
            while (at > 0 && weight[order[at - 1]] < weight[i]) {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = i;
        }
        joints = glm::u8vec4(0);
        weights = Vec4(0.0f);
        float sum = 0;
        for (int k = 0; k < std::min(count, 4); ++k) sum += weight[order[k]];
        if (sum <= 0) {
            weights.x = 1;
            return;
        }
        for (int k = 0; k < std::min(count, 4); ++k) {
            joints[k] = static_cast<uint8_t>(bone[order[k]]);
            weights[k] = weight[order[k]] / sum;
        }
    }
};

uint64_t edgeKey(int a, int b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

void subdivideOnce(Mesh& m) {
    const bool skinned = m.skinned() && m.weights.size() == m.positions.size();
    const bool hasUv = m.uvs.size() == m.positions.size();
    std::vector<int> pid;
    const int ids = weldPositions(m, pid);
    std::vector<Vec3> idPosition(static_cast<size_t>(ids));
    std::vector<int> idVertex(static_cast<size_t>(ids), -1);
    for (size_t v = 0; v < m.positions.size(); ++v) {
        idPosition[static_cast<size_t>(pid[v])] = m.positions[v];
        if (idVertex[static_cast<size_t>(pid[v])] < 0) idVertex[static_cast<size_t>(pid[v])] = static_cast<int>(v);
    }

    // The shape's edges: the faces on each and the corner opposite it in each face.
    struct Edge {
        int a, b;
        int faces = 0;
        int opposite[2] = {-1, -1};
    };
    std::unordered_map<uint64_t, int> edgeIndex;
    std::vector<Edge> edges;
    const size_t triangles = m.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = pid[m.indices[t * 3 + k]], b = pid[m.indices[t * 3 + (k + 1) % 3]];
            const int c = pid[m.indices[t * 3 + (k + 2) % 3]];
            auto [it, fresh] = edgeIndex.try_emplace(edgeKey(a, b), static_cast<int>(edges.size()));
            if (fresh) edges.push_back({a, b});
            Edge& e = edges[static_cast<size_t>(it->second)];
            if (e.faces < 2) e.opposite[e.faces] = c;
            ++e.faces;
        }

    // Neighbours of each position, and which positions lie on an open edge.
    std::vector<std::vector<int>> ring(static_cast<size_t>(ids));
    std::vector<std::vector<int>> border(static_cast<size_t>(ids));
    for (const Edge& e : edges) {
        ring[static_cast<size_t>(e.a)].push_back(e.b);
        ring[static_cast<size_t>(e.b)].push_back(e.a);
        if (e.faces != 2) {
            border[static_cast<size_t>(e.a)].push_back(e.b);
            border[static_cast<size_t>(e.b)].push_back(e.a);
        }
    }

    // Loop's rules as weights over old positions, shared by positions and bone weights.
    struct Mask {
        int ids[2 + 32];
        float w[2 + 32];
        int count = 0;
        void add(int id, float weight) {
            if (count < 34) {
                ids[count] = id;
                w[count++] = weight;
            }
        }
    };
    auto evenMask = [&](int id) {
        Mask mask;
        const auto& open = border[static_cast<size_t>(id)];
        const auto& near = ring[static_cast<size_t>(id)];
        if (open.size() >= 2) {
            mask.add(id, 0.75f);
            mask.add(open[0], 0.125f);
            mask.add(open[1], 0.125f);
        } else if (!open.empty() || near.size() < 3 || near.size() > 32) {
            mask.add(id, 1.0f);
        } else {
            const float n = static_cast<float>(near.size());
            const float c = 0.375f + 0.25f * std::cos(kTwoPi / n);
            const float beta = (0.625f - c * c) / n;
            mask.add(id, 1.0f - n * beta);
            for (int other : near) mask.add(other, beta);
        }
        return mask;
    };
    auto oddMask = [&](const Edge& e) {
        Mask mask;
        if (e.faces == 2) {
            mask.add(e.a, 0.375f);
            mask.add(e.b, 0.375f);
            mask.add(e.opposite[0], 0.125f);
            mask.add(e.opposite[1], 0.125f);
        } else {
            mask.add(e.a, 0.5f);
            mask.add(e.b, 0.5f);
        }
        return mask;
    };
    auto place = [&](const Mask& mask) {
        Vec3 p(0.0f);
        for (int i = 0; i < mask.count; ++i) p += idPosition[static_cast<size_t>(mask.ids[i])] * mask.w[i];
        return p;
    };
    auto blendSkin = [&](const Mask& mask, glm::u8vec4& joints, Vec4& weights) {
        Influences in;
        for (int i = 0; i < mask.count; ++i) in.addVertex(m, static_cast<size_t>(idVertex[static_cast<size_t>(mask.ids[i])]), mask.w[i]);
        in.write(joints, weights);
    };

    Mesh next(m.name());
    next.skeleton = m.skeleton;
    const size_t oldCount = m.positions.size();
    std::vector<Vec3> even(static_cast<size_t>(ids));
    std::vector<glm::u8vec4> evenJoints(skinned ? static_cast<size_t>(ids) : 0);
    std::vector<Vec4> evenWeights(skinned ? static_cast<size_t>(ids) : 0);
    for (int id = 0; id < ids; ++id) {
        const Mask mask = evenMask(id);
        even[static_cast<size_t>(id)] = place(mask);
        if (skinned) blendSkin(mask, evenJoints[static_cast<size_t>(id)], evenWeights[static_cast<size_t>(id)]);
    }
    auto push = [&](Vec3 p, Vec2 uv, glm::u8vec4 j, Vec4 w) {
        next.positions.push_back(p);
        if (hasUv) next.uvs.push_back(uv);
        if (skinned) {
            next.joints.push_back(j);
            next.weights.push_back(w);
        }
        return static_cast<uint32_t>(next.positions.size() - 1);
    };
    for (size_t v = 0; v < oldCount; ++v) {
        const auto id = static_cast<size_t>(pid[v]);
        push(even[id], hasUv ? m.uvs[v] : Vec2(0.0f), skinned ? evenJoints[id] : glm::u8vec4(0),
             skinned ? evenWeights[id] : Vec4(0.0f));
    }
    // One new vertex per edge and pair of old vertices: the two faces of a texture seam each
    // get their own, at the same place.
    std::unordered_map<uint64_t, uint32_t> made;
    auto edgeVertex = [&](uint32_t va, uint32_t vb) {
        auto [it, fresh] = made.try_emplace(edgeKey(static_cast<int>(va), static_cast<int>(vb)), 0u);
        if (!fresh) return it->second;
        const Edge& e = edges[static_cast<size_t>(edgeIndex.at(edgeKey(pid[va], pid[vb])))];
        const Mask mask = oddMask(e);
        glm::u8vec4 j(0);
        Vec4 w(0.0f);
        if (skinned) blendSkin(mask, j, w);
        const Vec2 uv = hasUv ? (m.uvs[va] + m.uvs[vb]) * 0.5f : Vec2(0.0f);
        it->second = push(place(mask), uv, j, w);
        return it->second;
    };
    next.indices.reserve(m.indices.size() * 4);
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = m.indices[t * 3], b = m.indices[t * 3 + 1], c = m.indices[t * 3 + 2];
        const uint32_t ab = edgeVertex(a, b), bc = edgeVertex(b, c), ca = edgeVertex(c, a);
        next.indices.insert(next.indices.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    m.positions = std::move(next.positions);
    m.uvs = std::move(next.uvs);
    m.joints = std::move(next.joints);
    m.weights = std::move(next.weights);
    m.indices = std::move(next.indices);
    m.normals.clear();
}

}  // namespace

std::vector<Vec2> ellipse(int points, Vec2 radii) {
    points = std::max(points, 3);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(points));
    for (int j = 0; j < points; ++j) {
        const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(points);
        out.emplace_back(radii.x * std::cos(a), radii.y * std::sin(a));
    }
    return out;
}

void lathe(Mesh& out, std::span<const Vec2> profile, int segments, bool caps) {
    if (profile.size() < 2) return;
    segments = std::max(segments, 3);
    std::vector<Vec2> p(profile.begin(), profile.end());
    for (Vec2& q : p) q.x = std::max(q.x, 0.0f);
    // The region between the profile and the axis is the solid: walk it counter-clockwise
    // in (radius, height), so the outside is on the right of the profile.
    std::vector<Vec2> outline = p;
    outline.emplace_back(0.0f, p.back().y);
    outline.emplace_back(0.0f, p.front().y);
    float area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(p.begin(), p.end());

    float length = 0;
    for (size_t i = 1; i < p.size(); ++i) length += glm::length(p[i] - p[i - 1]);
    const uint32_t first = static_cast<uint32_t>(out.positions.size());
    float along = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        if (k > 0) along += glm::length(p[k] - p[k - 1]);
        for (int j = 0; j <= segments; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
            addVertex(out, {p[k].x * std::cos(a), p[k].y, p[k].x * std::sin(a)}, Vec3(0, 1, 0),
                      {static_cast<float>(j) / static_cast<float>(segments), length > 0 ? along / length : 0.0f});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t k = 0; k + 1 < p.size(); ++k)
        joinRings(out, first + static_cast<uint32_t>(k) * stride, first + static_cast<uint32_t>(k + 1) * stride, segments);
    // Normals from the faces first, so the caps that follow keep flat ones.
    Mesh shell("lathe");
    shell.positions.assign(out.positions.begin() + first, out.positions.end());
    for (size_t i = 0; i < out.indices.size(); ++i)
        if (out.indices[i] >= first) shell.indices.push_back(out.indices[i] - first);
    smoothNormals(shell);
    std::copy(shell.normals.begin(), shell.normals.end(), out.normals.begin() + first);
    if (caps) {
        const bool startUp = p.front().y > p.back().y;
        if (p.front().x > 1e-6f) addCap(out, first, segments, Vec3(0, startUp ? 1.0f : -1.0f, 0));
        if (p.back().x > 1e-6f)
            addCap(out, first + static_cast<uint32_t>(p.size() - 1) * stride, segments, Vec3(0, startUp ? -1.0f : 1.0f, 0));
    }
}

void loft(Mesh& out, std::span<const Vec2> outline, std::span<const LoftSection> sections, Vec3 up, bool caps) {
    if (outline.size() < 3 || sections.size() < 2) return;
    const int count = static_cast<int>(outline.size());
    const size_t n = sections.size();
    // The loft's direction at each section, and frames carried from one to the next by the
    // smallest turn (parallel transport), starting across the first direction near `up`.
    std::vector<Vec3> tangent(n);
    for (size_t k = 0; k < n; ++k) {
        const Vec3 ahead = sections[std::min(k + 1, n - 1)].centre, behind = sections[k == 0 ? 0 : k - 1].centre;
        Vec3 t = ahead - behind;
        if (glm::dot(t, t) < 1e-12f) t = k > 0 ? tangent[k - 1] : Vec3(0, 0, 1);
        tangent[k] = glm::normalize(t);
    }
    std::vector<Vec3> ys(n);
    ys[0] = across(tangent[0], up);
    for (size_t k = 1; k < n; ++k) ys[k] = across(tangent[k], ys[k - 1]);

    // Texture: u round the outline, v along the loft in units of the mean girth.
    float girth = 0;
    for (int j = 0; j < count; ++j) girth += glm::length(outline[static_cast<size_t>((j + 1) % count)] - outline[static_cast<size_t>(j)]);
    float meanSize = 0;
    for (const LoftSection& s : sections) meanSize += (std::abs(s.size.x) + std::abs(s.size.y)) * 0.5f;
    meanSize /= static_cast<float>(n);
    const float vScale = girth * meanSize > 1e-6f ? 1.0f / (girth * meanSize) : 1.0f;

    const uint32_t first = static_cast<uint32_t>(out.positions.size());
    float along = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0) along += glm::length(sections[k].centre - sections[k - 1].centre);
        const float twist = glm::radians(sections[k].twist);
        const Vec3 y0 = ys[k], x0 = glm::cross(tangent[k], y0);
        const Vec3 x = x0 * std::cos(twist) + y0 * std::sin(twist);
        const Vec3 y = y0 * std::cos(twist) - x0 * std::sin(twist);
        for (int j = 0; j <= count; ++j) {
            const Vec2 o = outline[static_cast<size_t>(j % count)] * sections[k].size;
            addVertex(out, sections[k].centre + x * o.x + y * o.y, tangent[k],
                      {static_cast<float>(j) / static_cast<float>(count), along * vScale});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(count + 1);
    for (size_t k = 0; k + 1 < n; ++k)
        joinRings(out, first + static_cast<uint32_t>(k) * stride, first + static_cast<uint32_t>(k + 1) * stride, count);
    Mesh shell("loft");
    shell.positions.assign(out.positions.begin() + first, out.positions.end());
    for (size_t i = 0; i < out.indices.size(); ++i)
        if (out.indices[i] >= first) shell.indices.push_back(out.indices[i] - first);
    smoothNormals(shell);
    std::copy(shell.normals.begin(), shell.normals.end(), out.normals.begin() + first);
    if (caps) {
        auto sized = [](const LoftSection& s) { return std::abs(s.size.x) > 1e-6f && std::abs(s.size.y) > 1e-6f; };
        if (sized(sections.front())) addCap(out, first, count, -tangent.front());
        if (sized(sections.back())) addCap(out, first + static_cast<uint32_t>(n - 1) * stride, count, tangent.back());
    }
}

void extrude(Mesh& out, std::span<const Vec2> outline, std::span<const Vec3> path, std::span<const float> scales, Vec3 up,
             bool caps) {
    std::vector<LoftSection> sections;
    sections.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const float s = scales.size() == path.size() ? scales[i] : 1.0f;
        sections.push_back({path[i], Vec2(s), 0.0f});
    }
    loft(out, outline, sections, up, caps);
}

namespace {

// An open-addressing table from 64-bit keys to a value, sized once for at most `count` keys.
class KeyTable {
public:
    explicit KeyTable(size_t count) {
        size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        m_keys.resize(capacity);
        m_values.assign(capacity, -1);
        m_mask = capacity - 1;
    }
    // The slot of the key: its value is -1 when the key is not in the table yet.
    int& slot(uint64_t key) {
        size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
        while (m_values[i] >= 0 && m_keys[i] != key) i = (i + 1) & m_mask;
        m_keys[i] = key;
        return m_values[i];
    }
    int find(uint64_t key) const {
        size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
        while (m_values[i] >= 0) {
            if (m_keys[i] == key) return m_values[i];
            i = (i + 1) & m_mask;
        }
        return -1;
    }

private:
    std::vector<uint64_t> m_keys;
    std::vector<int> m_values;
    size_t m_mask = 0;
};

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v == 0.0f ? 0.0f : v); }  // -0 and 0 alike

}  // namespace

int weldPositions(const Mesh& mesh, std::vector<int>& idOfVertex, float epsilon) {
    // Snap to a grid of the tolerance, then compare with the neighbouring cells' points too,
    // so two points a hair apart across a cell border still meet. Each cell lists its ids in
    // the order they were made (first, last and a link from each id to the next).
    const float cell = std::max(epsilon, 1e-9f) * 2.0f;
    auto key = [&](int64_t x, int64_t y, int64_t z) {
        return (static_cast<uint64_t>(x & 0x1FFFFF) << 42) | (static_cast<uint64_t>(y & 0x1FFFFF) << 21) |
               static_cast<uint64_t>(z & 0x1FFFFF);
    };
    // Far out the cells wrap round in the key; the distance test keeps them apart.
    auto cellOf = [&](float v) { return static_cast<int64_t>(std::clamp(std::floor(v / cell), -1e15f, 1e15f)); };
    const size_t count = mesh.positions.size();
    KeyTable cellFirst(count);
    std::vector<int> cellLast, nextInCell;
    std::vector<Vec3> idPosition;
    // Ids are more than `epsilon` apart, so a point that equals an id's position exactly has
    // that id as its only match: most vertices of a mesh (its seams) are found here at once.
    // Halves of the position's bits, mixed: a match is confirmed against the position itself.
    const bool exactShortcut = epsilon >= 0;
    KeyTable exact(exactShortcut ? count : 0);
    auto exactKey = [](Vec3 p) {
        return (static_cast<uint64_t>(bitsOf(p.x)) << 32 | bitsOf(p.y)) ^ (static_cast<uint64_t>(bitsOf(p.z)) * 0xC2B2AE3D27D4EB4Full);
    };
    idOfVertex.assign(count, -1);
    for (size_t v = 0; v < count; ++v) {
        const Vec3 p = mesh.positions[v];
        const bool finitePoint = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        int found = -1;
        if (!finitePoint) {
            // Nothing is within any distance of a point that is not finite: an id of its own.
            idOfVertex[v] = static_cast<int>(idPosition.size());
            idPosition.push_back(p);
            nextInCell.push_back(-1);
            cellLast.push_back(-1);
            continue;
        }
        if (exactShortcut) {
            // Positions that share a key keep the first one's id here; the others are found
            // by the search below.
            const int id = exact.find(exactKey(p));
            if (id >= 0 && idPosition[static_cast<size_t>(id)] == p) found = id;
        }
        const int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
        for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
            for (int64_t dy = -1; dy <= 1 && found < 0; ++dy)
                for (int64_t dz = -1; dz <= 1 && found < 0; ++dz)
                    for (int id = cellFirst.find(key(cx + dx, cy + dy, cz + dz)); id >= 0;
                         id = nextInCell[static_cast<size_t>(id)])
                        if (glm::length(idPosition[static_cast<size_t>(id)] - p) <= epsilon) {
                            found = id;
                            break;
                        }
        if (found < 0) {
            found = static_cast<int>(idPosition.size());
            idPosition.push_back(p);
            nextInCell.push_back(-1);
            cellLast.push_back(-1);
            int& first = cellFirst.slot(key(cx, cy, cz));
            if (first < 0) {
                first = found;
            } else {
                // The cell's last id is kept at its first id's entry.
                int& last = cellLast[static_cast<size_t>(first)];
                nextInCell[static_cast<size_t>(last < 0 ? first : last)] = found;
                last = found;
            }
            if (exactShortcut) {
                int& e = exact.slot(exactKey(p));
                if (e < 0) e = found;
            }
        }
        idOfVertex[v] = found;
    }
    return static_cast<int>(idPosition.size());
}

void smoothNormals(Mesh& mesh, float creaseDegrees) {
    const size_t vertices = mesh.positions.size(), triangles = mesh.indices.size() / 3;
    std::vector<int> pid;
    const int ids = weldPositions(mesh, pid);
    // Each face counts at a corner by the angle it spans there, so a long thin face next to a
    // short one does not swamp it at a fold.
    std::vector<Vec3> face(triangles, Vec3(0.0f));
    std::vector<float> cornerAngle(triangles * 3, 0.0f);
    for (size_t t = 0; t < triangles; ++t) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = mesh.positions[mesh.indices[t * 3 + k]];
        const Vec3 n = faceNormal(p[0], p[1], p[2]);
        if (glm::dot(n, n) < 1e-24f) continue;
        face[t] = glm::normalize(n);
        for (int k = 0; k < 3; ++k) {
            const Vec3 u = p[(k + 1) % 3] - p[k], w = p[(k + 2) % 3] - p[k];
            const float lu = glm::length(u), lw = glm::length(w);
            if (lu > 0 && lw > 0) cornerAngle[t * 3 + k] = std::acos(std::clamp(glm::dot(u, w) / (lu * lw), -1.0f, 1.0f));
        }
    }
    // The corners round each position in corner order, in one array (those of position i
    // from first[i] to first[i + 1]), and each vertex's own faces' direction.
    std::vector<uint32_t> first(static_cast<size_t>(ids) + 1, 0);
    for (size_t c = 0; c < triangles * 3; ++c) ++first[static_cast<size_t>(pid[mesh.indices[c]]) + 1];
    for (size_t i = 0; i < static_cast<size_t>(ids); ++i) first[i + 1] += first[i];
    std::vector<uint32_t> around(triangles * 3);
    std::vector<uint32_t> filled(first.begin(), first.end() - 1);
    std::vector<Vec3> own(vertices, Vec3(0.0f));
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = mesh.indices[t * 3 + k];
            around[filled[static_cast<size_t>(pid[v])]++] = static_cast<uint32_t>(t * 3 + k);
            own[v] += face[t] * cornerAngle[t * 3 + k];
        }
    const float cosCrease = std::cos(glm::radians(std::clamp(creaseDegrees, 0.0f, 180.0f)));
    mesh.normals.assign(vertices, Vec3(0, 1, 0));
    for (size_t v = 0; v < vertices; ++v) {
        if (glm::dot(own[v], own[v]) < 1e-24f) continue;
        const Vec3 mine = glm::normalize(own[v]);
        Vec3 sum(0.0f);
        const size_t id = static_cast<size_t>(pid[v]);
        for (uint32_t i = first[id]; i < first[id + 1]; ++i) {
            const uint32_t corner = around[i];
            const Vec3 f = face[corner / 3];
            if (glm::dot(f, mine) >= cosCrease - 1e-4f) sum += f * cornerAngle[corner];
        }
        mesh.normals[v] = glm::dot(sum, sum) > 1e-24f ? glm::normalize(sum) : mine;
    }
}

void subdivide(Mesh& mesh, int levels) {
    for (int i = 0; i < levels; ++i) subdivideOnce(mesh);
    if (levels > 0) smoothNormals(mesh, 180.0f);
}

float noise(Vec3 p, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        sum += valueNoise(p, seed + static_cast<uint32_t>(o) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        p = p * 2.03f + Vec3(17.3f, -9.1f, 5.7f);
    }
    return sum / total;
}

void displace(Mesh& mesh, const Displacement& d) {
    displace(mesh, [&](Vec3 p, Vec3) {
        return d.amplitude * noise(p * d.frequency, d.octaves, static_cast<uint32_t>(d.seed));
    });
}

void displace(Mesh& mesh, const std::function<float(Vec3, Vec3)>& offset) {
    if (mesh.normals.size() != mesh.positions.size()) smoothNormals(mesh, 180.0f);
    // One offset per position, along the normal shared by every vertex there.
    std::vector<int> pid;
    const int ids = weldPositions(mesh, pid);
    std::vector<Vec3> shared(static_cast<size_t>(ids), Vec3(0.0f));
    for (size_t v = 0; v < mesh.positions.size(); ++v) shared[static_cast<size_t>(pid[v])] += mesh.normals[v];
    std::vector<Vec3> moved(static_cast<size_t>(ids));
    std::vector<bool> done(static_cast<size_t>(ids), false);
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const auto id = static_cast<size_t>(pid[v]);
        if (!done[id]) {
            const Vec3 n = glm::dot(shared[id], shared[id]) > 1e-24f ? glm::normalize(shared[id]) : Vec3(0, 1, 0);
            const float o = offset(mesh.positions[v], n);
            moved[id] = mesh.positions[v] + n * (std::isfinite(o) ? o : 0.0f);
            done[id] = true;
        }
        mesh.positions[v] = moved[id];
    }
    smoothNormals(mesh);
}

void append(Mesh& out, const Mesh& part, const Mat4& transform) {
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    const glm::mat3 linear(transform);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const bool mirrored = glm::determinant(linear) < 0;
    const bool outUv = !out.uvs.empty() || out.positions.empty();
    const bool outSkin = part.skinned() && (out.skinned() || out.positions.empty());
    for (size_t v = 0; v < part.positions.size(); ++v) {
        out.positions.push_back(Vec3(transform * Vec4(part.positions[v], 1.0f)));
        const Vec3 n = part.normals.size() == part.positions.size() ? part.normals[v] : Vec3(0, 1, 0);
        const Vec3 moved = normalMatrix * n;
        out.normals.push_back(glm::dot(moved, moved) > 0 ? glm::normalize(moved) : Vec3(0, 1, 0));
        if (outUv) out.uvs.push_back(part.uvs.size() == part.positions.size() ? part.uvs[v] : Vec2(0.0f));
        if (outSkin) {
            out.joints.push_back(part.joints[v]);
            out.weights.push_back(part.weights[v]);
        }
    }
    if (outSkin && !out.skeleton) out.skeleton = part.skeleton;
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        const uint32_t a = base + part.indices[t], b = base + part.indices[t + 1], c = base + part.indices[t + 2];
        if (mirrored) out.indices.insert(out.indices.end(), {a, c, b});
        else out.indices.insert(out.indices.end(), {a, b, c});
    }
}

}  // namespace gloam::meshgen
