/*
 * Keeps a collider in step with its scene's PhysicsWorld and turns its settings into scale, offset
 * and triangles. Enabling hands the collider to the world and disabling takes it out, while a
 * transform change merely marks the body stale for later work. beginShape is the first step of a
 * derived shape(): it reads the cached worldScale, rejects bad numbers and fills the offset.
 * collectTriangles works from the finished shape, reshaping the vertices of a unit primitive or of
 * the mesh itself.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/physics/ColliderBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {
namespace {

// The primitives are built on the first call and then shared. Kinds other than box and sphere end
// up at the capsule, so the caller must sort out None and Mesh first.
const Mesh& unitMesh(ColliderShape::Kind kind) {
    static const std::unique_ptr<Mesh> box = Mesh::primitive("box");
    static const std::unique_ptr<Mesh> sphere = Mesh::primitive("sphere");
    static const std::unique_ptr<Mesh> capsule = Mesh::primitive("capsule");
    switch (kind) {
        case ColliderShape::Kind::Box: return *box;
        case ColliderShape::Kind::Sphere: return *sphere;
        default: return *capsule;
    }
}

// A vertex of the unit primitive moved onto the collider's own shape.
Vec3 shapeVertex(const ColliderShape& s, Vec3 v) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: return v * s.size;
        case ColliderShape::Kind::Sphere: return v * (2.0f * s.size.x);
        case ColliderShape::Kind::Capsule: {
            // The unit capsule's hemispheres are centred at y = +-0.5 with radius 0.5.
            const float r = s.size.x, halfCylinder = std::max(0.0f, s.size.y * 0.5f - r);
            const float side = v.y >= 0 ? 1.0f : -1.0f;
            // The end caps slide apart by the half cylinder and keep their radius. With r 0.5 and
            // height 3, halfCylinder is 1, so the top vertex at y = 1 lands at 1 + 0.5 = 1.5. A
            // height under 2r clamps to a plain sphere.
            const Vec3 p(v.x * 2.0f * r, side * halfCylinder + (v.y - side * 0.5f) * 2.0f * r, v.z * 2.0f * r);
            // Both swaps are rotations, not mirrorings, so the triangles keep their winding.
            if (s.axis == 0) return {p.y, -p.x, p.z};
            if (s.axis == 2) return {p.x, -p.z, p.y};
            return p;
        }
        case ColliderShape::Kind::Mesh: return v * s.meshScale;
        case ColliderShape::Kind::None: break;
    }
    return v;
}

}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
    if (m_body && m_body->world) m_body->world->forget(*this);
    if (m_following) transform().removeFollower(*this);
}

void Collider::transformChanged() {
    if (!m_body) return;
    m_body->transformTouched = true;
    if (m_body->inWorld && m_body->world) m_body->world->poseChanged(*m_body);
}

bool Collider::isInWorld() const { return m_body && m_body->inWorld; }

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->addCollider(*this);
    else log::warn("physics", "{} on '{}': the scene has no physics world; the collider takes no part", typeName(),
                   sceneObject().path());
}

void Collider::onDisable() {
    if (m_body && m_body->world) m_body->world->removeCollider(*this);
}

Vec3 Collider::worldScale() const {
    // Asked at every physics step; the transform's version says when it can change.
    if (m_scaleVersion != transform().version()) {
        const Mat4& m = transform().localToWorld();
        const Vec3 scale{glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
        // A turn changes the lengths of the axes in their last bits; the shape is rebuilt
        // only for a change of scale, not for that rounding.
        const Vec3 change = glm::abs(scale - m_scale);
        // The tolerance is relative: at a scale of 100, a change up to 0.001 is rounding. m_scale
        // stays put within it, so small changes add up against the kept value until they count.
        const Vec3 tolerance = 1e-5f * glm::max(glm::abs(scale), glm::abs(m_scale));
        if (m_scaleVersion == 0 || !(change.x <= tolerance.x && change.y <= tolerance.y && change.z <= tolerance.z))
            m_scale = scale;
        m_scaleVersion = transform().version();
    }
    return m_scale;
}

bool Collider::beginShape(ColliderShape& s, Vec3& scale) const {
    scale = worldScale();
    if (!usableLengths(scale) || scale.x < 1e-6f || scale.y < 1e-6f || scale.z < 1e-6f) {
        s.problem = "its object's scale is zero, not finite or huge";
        return false;
    }
    // Comparisons with NaN are false, so the negated test refuses NaN as well.
    if (!(std::abs(center.x) <= kMaxLength && std::abs(center.y) <= kMaxLength && std::abs(center.z) <= kMaxLength)) {
        s.problem = "its center is not finite or huge";
        return false;
    }
    s.offset = center * scale;
    return true;
}

void Collider::collectTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const ColliderShape s = shape();
    if (s.kind == ColliderShape::Kind::None) return;
    const Mesh& mesh = s.kind == ColliderShape::Kind::Mesh ? *s.mesh : unitMesh(s.kind);
    if (s.kind == ColliderShape::Kind::Mesh && !mesh.problem().empty()) return;
    // An upright shape ignores the object's turn for its vertices, but its centre still swings
    // with the object through the offset.
    const Quat rotation = s.upright ? Quat(1, 0, 0, 0) : transform().rotation();
    const Vec3 origin = transform().position() + transform().rotation() * s.offset;
    const int first = static_cast<int>(vertices.size());
    for (const Vec3& v : mesh.positions) vertices.push_back(origin + rotation * shapeVertex(s, v));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // Drawing order runs the other way round (see Mesh.h).
        indices.push_back(first + static_cast<int>(mesh.indices[i]));
        indices.push_back(first + static_cast<int>(mesh.indices[i + 2]));
        indices.push_back(first + static_cast<int>(mesh.indices[i + 1]));
    }
}

GLOAM_COMPONENT_BEGIN(Collider)
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center, FieldRange::within(-1e5, 1e5));
GLOAM_COMPONENT_END

}  // namespace gloam
