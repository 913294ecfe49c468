/*
 * Turns a box's size and its object's scale into a collider shape, or a shape carrying a problem
 * text when the size is unusable.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    Vec3 scale;
    if (!beginShape(s, scale)) return s;
    if (!usableLengths(size)) {
        s.problem = "its size must be finite, not negative and not huge";
        return s;
    }
    s.kind = ColliderShape::Kind::Box;
    // Scaled per axis: size (1, 2, 1) under scale (3, 1, 1) gives (3, 2, 1).
    s.size = size * scale;
    return s;
}

ShapeFields BoxCollider::shapeFields() const { return {{size.x, size.y, size.z, 0}}; }

GLOAM_COMPONENT_BEGIN(BoxCollider)
    t.inherits<Collider>();
    t.field("size", &BoxCollider::size, FieldRange::within(0, 1e5));
GLOAM_COMPONENT_END

}  // namespace gloam
