/*
 * Describes a triangle mesh to the physics world by pointer, id and version, or reports why no
 * shape can be made.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    Vec3 scale;
    if (!beginShape(s, scale)) return s;
    if (!mesh) {
        s.problem = "it has no mesh";
        return s;
    }
    if (mesh->triangleCount() == 0) {
        s.problem = "its mesh has no triangles";
        return s;
    }
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = mesh;
    s.meshId = mesh->id();
    s.meshVersion = mesh->version();
    s.meshScale = scale;
    return s;
}

// The version goes along with the pointer, so a new version of the same mesh counts as a change
// too.
ShapeFields MeshCollider::shapeFields() const { return {{}, mesh, mesh ? mesh->version() : 0}; }

GLOAM_COMPONENT_BEGIN(MeshCollider)
    t.inherits<Collider>();
    t.field("mesh", &MeshCollider::mesh);
GLOAM_COMPONENT_END

}  // namespace gloam
