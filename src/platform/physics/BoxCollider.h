#pragma once
// A box collider: `size` is the box's full extent along the object's axes, before scale.

#include "platform/physics/Collider.h"

namespace gloam {

class BoxCollider : public Collider {
    GLOAM_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};

    ColliderShape shape() const override;
    ShapeFields shapeFields() const override;
};

}  // namespace gloam
