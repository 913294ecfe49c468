#pragma once
// A sphere collider. The largest axis of the object's scale scales the radius.

#include "platform/physics/Collider.h"

namespace gloam {

class SphereCollider : public Collider {
    GLOAM_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    ColliderShape shape() const override;
    ShapeFields shapeFields() const override;
};

}  // namespace gloam
