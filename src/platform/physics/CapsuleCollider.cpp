/*
 * Builds a scaled capsule shape from radius, height and axis, returning early with a problem text
 * when one of them is unusable.
 */
#include "platform/physics/CapsuleCollider.h"

#include <bit>

#include "platform/scene/FieldCodecs.h"

namespace gloam {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    Vec3 scale;
    if (!beginShape(s, scale)) return s;
    if (!usableLength(radius) || !usableLength(height)) {
        s.problem = "its radius and height must be finite, not negative and not huge";
        return s;
    }
    // Must come before scale[direction], since the field is registered without a range.
    if (direction < 0 || direction > 2) {
        s.problem = "its direction must be 0 (x), 1 (y) or 2 (z)";
        return s;
    }
    const float along = scale[direction];
    // The modulo picks the other two axes: direction 1 gives z and x.
    const float across = std::max(scale[(direction + 1) % 3], scale[(direction + 2) % 3]);
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = direction;
    s.size = Vec3(radius * across, height * along, 0);
    return s;
}

// Copies the int's bits unchanged, so direction 1 is not stored as 1.0f.
ShapeFields CapsuleCollider::shapeFields() const { return {{radius, height, std::bit_cast<float>(direction), 0}}; }

GLOAM_COMPONENT_BEGIN(CapsuleCollider)
    t.inherits<Collider>();
    t.field("radius", &CapsuleCollider::radius, FieldRange::within(0, 1e5));
    t.field("height", &CapsuleCollider::height, FieldRange::within(0, 1e5));
    t.field("direction", &CapsuleCollider::direction);
GLOAM_COMPONENT_END

}  // namespace gloam
