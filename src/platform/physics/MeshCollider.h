#pragma once
// A static triangle-mesh collider: the triangles of `mesh` (a built-in primitive or a
// Mesh asset, by name in a scene file), scaled, rotated and placed by the object's
// transform. Mesh colliders do not move with a Rigidbody's simulation; a Rigidbody on the
// same object drives another collider. Ray casts hit the front faces of the triangles only.

#include "platform/physics/Collider.h"

namespace gloam {

class Mesh;

class MeshCollider : public Collider {
    GLOAM_COMPONENT(MeshCollider)
public:
    Mesh* mesh = nullptr;

    ColliderShape shape() const override;
    ShapeFields shapeFields() const override;
};

}  // namespace gloam
