#pragma once
// A capsule collider: `height` is the full length including both caps, along the axis
// `direction` of the object (0 x, 1 y, 2 z). The scale along that axis scales the height,
// the larger of the other two the radius. A height below twice the radius is a sphere.

#include "platform/physics/Collider.h"

namespace gloam {

class CapsuleCollider : public Collider {
    GLOAM_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderShape shape() const override;
    ShapeFields shapeFields() const override;
};

}  // namespace gloam
