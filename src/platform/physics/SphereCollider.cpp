/*
 * Turns the radius and the object's scale into the sphere shape the physics world builds from, or
 * into a stated problem.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    Vec3 scale;
    if (!beginShape(s, scale)) return s;
    if (!usableLength(radius)) {
        s.problem = "its radius must be finite, not negative and not huge";
        return s;
    }
    s.kind = ColliderShape::Kind::Sphere;
    // Radius 0.5 under scale (1, 3, 2) gives 1.5: the size is already scaled.
    s.size = Vec3(radius * std::max({scale.x, scale.y, scale.z}), 0, 0);
    return s;
}

ShapeFields SphereCollider::shapeFields() const { return {{radius, 0, 0, 0}}; }

GLOAM_COMPONENT_BEGIN(SphereCollider)
    t.inherits<Collider>();
    t.field("radius", &SphereCollider::radius, FieldRange::within(0, 1e5));
GLOAM_COMPONENT_END

}  // namespace gloam
