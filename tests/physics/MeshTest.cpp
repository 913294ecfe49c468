/*
 * Checks the geometry of built-in meshes and of the triangles colliders hand out. Primitives are
 * tested for size, normals, texture coordinates and winding, then for how the asset store shares
 * them and how damaged meshes describe their fault. The last test asks colliders for world space
 * triangles, whose winding is the reverse of that used by render meshes.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gloam::test {
namespace {

TEST(MeshTest, PrimitivesHaveTheirSizesOutwardNormalsAndTheEngineWinding) {
    struct Case {
        const char* name;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},   {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},         {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> m = Mesh::primitive(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->problem(), "") << c.name;
        // These stop the test on a mismatch, because the loops below index normals and uvs by
        // position.
        ASSERT_EQ(m->normals.size(), m->positions.size()) << c.name;
        ASSERT_EQ(m->uvs.size(), m->positions.size()) << c.name;
        const Mesh::Bounds b = m->bounds();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], c.min[k], 1e-5f) << c.name << " axis " << k;
            EXPECT_NEAR(b.max[k], c.max[k], 1e-5f) << c.name << " axis " << k;
        }
        int wrong = 0, degenerate = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const uint32_t ia = m->indices[i], ib = m->indices[i + 1], ic = m->indices[i + 2];
            const Vec3 cross = glm::cross(m->positions[ib] - m->positions[ia], m->positions[ic] - m->positions[ia]);
            // The sum of the corner normals is enough, since only the sign of the dot product
            // matters.
            const Vec3 normal = m->normals[ia] + m->normals[ib] + m->normals[ic];
            // Triangles without area are counted apart: their cross product has no usable
            // direction, and they would otherwise be taken for wrongly wound ones.
            if (glm::length(cross) < 1e-9f) ++degenerate;
            else if (glm::dot(cross, normal) >= 0) ++wrong;  // front faces: cross points behind
        }
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_EQ(degenerate, 0) << c.name;
        for (size_t i = 0; i < m->normals.size(); ++i) {
            EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-4f) << c.name;
            EXPECT_TRUE(m->uvs[i].x >= 0 && m->uvs[i].x <= 1 && m->uvs[i].y >= 0 && m->uvs[i].y <= 1) << c.name;
        }
    }
    EXPECT_EQ(Mesh::primitive("torus"), nullptr);
}

TEST(MeshTest, AMeshFieldNamesPrimitivesThroughTheAssetStore) {
    Runtime runtime;
    Mesh* box = runtime.assets().find<Mesh>("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "box");
    // Six faces of two triangles each.
    EXPECT_EQ(box->triangleCount(), 12u);
    EXPECT_EQ(runtime.assets().find<Mesh>("box"), box) << "one copy per store";
    EXPECT_EQ(runtime.assets().find<Mesh>("nothing"), nullptr);
    // Mesh::primitive() builds a separate mesh with its own id, whereas the store hands out the
    // same pointer again.
    EXPECT_NE(Mesh::primitive("box")->id(), box->id());
}

TEST(MeshTest, ProblemsAreNamed) {
    struct Case {
        void (*breakIt)(Mesh&);
        const char* mentions;
    };
    // Each entry does one kind of damage to a fresh quad, so the message can be tied to it. The
    // index pushed first is 0, a valid vertex, which leaves the count of 7 as the sole fault. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    const Case cases[] = {
        {[](Mesh& m) { m.indices.push_back(0); }, "multiple of 3"},
        {[](Mesh& m) { m.indices[4] = 999; }, "index 4 is 999"},
        {[](Mesh& m) { m.normals.pop_back(); }, "normals"},
        {[](Mesh& m) { m.positions[2].y = std::nanf(""); }, "position 2"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> m = Mesh::primitive("quad");
        c.breakIt(*m);
        EXPECT_NE(m->problem().find(c.mentions), std::string::npos) << m->problem();
    }
}

TEST(MeshTest, ColliderTrianglesFaceOutOfTheirShapeInTheWorld) {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("triangles");
    SceneObject& o = scene.createObject("Crate");
    o.transform().setPosition({10, 0, 0});
    o.transform().setLocalScale({2, 1, 1});
    // The local centre (0, 1, 0) under scale (2, 1, 1) and position (10, 0, 0) becomes (10, 1, 0)
    // in the world, and the unit width becomes 2. No frame is run before the triangles are read.
    o.addComponent<BoxCollider>()->center = {0, 1, 0};
    SceneObject& p = scene.createObject("Pillar");
    auto* capsule = p.addComponent<CapsuleCollider>();
    capsule->direction = 0;
    // The casts give both entries the same type, which the braced list needs.
    for (Collider* c : {static_cast<Collider*>(o.getComponent<BoxCollider>()), static_cast<Collider*>(capsule)}) {
        std::vector<Vec3> vertices;
        std::vector<int> indices;
        c->collectTriangles(vertices, indices);
        ASSERT_FALSE(indices.empty());
        // The mean of the vertices lies inside a convex shape, so it can serve as the point that
        // faces must look away from. A hollow or concave shape would need another test.
        Vec3 center(0.0f);
        for (const Vec3& v : vertices) center += v;
        center /= float(vertices.size());
        Vec3 lo = vertices[0], hi = vertices[0];
        for (const Vec3& v : vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        int inward = 0;
        for (size_t i = 0; i < indices.size(); i += 3) {
            const Vec3 a = vertices[indices[i]], b = vertices[indices[i + 1]], d = vertices[indices[i + 2]];
            const Vec3 cross = glm::cross(b - a, d - a);
            // Here the cross product has to point away from the centre. Slivers without area are
            // skipped, as rounding alone would decide their side.
            if (glm::length(cross) > 1e-9f && glm::dot(cross, (a + b + d) / 3.0f - center) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << c->sceneObject().name();
        if (c == capsule) {
            // Direction 0 lays the capsule along x, so its height shows in x and its diameter of 1
            // in y.
            EXPECT_NEAR(hi.x - lo.x, 2.0f, 1e-4f) << "height 2 along x";
            EXPECT_NEAR(hi.y - lo.y, 1.0f, 1e-4f);
        } else {
            EXPECT_NEAR(center.x, 10.0f, 1e-4f);
            EXPECT_NEAR(center.y, 1.0f, 1e-4f);
            EXPECT_NEAR(hi.x - lo.x, 2.0f, 1e-4f) << "scaled";
        }
    }
}

}  // namespace
}  // namespace gloam::test
