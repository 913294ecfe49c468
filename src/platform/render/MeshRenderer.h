#pragma once
// Draws a mesh with a material at its object's pose, while the component is enabled and
// its object active. The material is shared: changing it (or its keywords) changes every
// renderer that uses it. A renderer without a mesh draws nothing; one without a material
// draws in plain grey.

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Registry.h"

#include <cstdint>

namespace gloam {

class Material;

class MeshRenderer : public Component {
    GLOAM_COMPONENT(MeshRenderer)
public:
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    bool castShadows = true;  // drawn into the depth images of shadowed lights (opaque materials only)

    // The mesh's box in its own space, kept until the mesh (or its version) changes.
    const Mesh::Bounds& localBounds() const;
    // A sphere around the drawn mesh in world space (centre, radius), for culling and for
    // choosing the lights that reach it.
    void worldSphere(Vec3& centre, float& radius) const;
    // The axis-aligned world box around the drawn mesh (the mesh's box turned and scaled).
    void worldBox(Vec3& min, Vec3& max) const;

private:
    mutable Mesh::Bounds m_bounds;
    mutable uint64_t m_boundsMesh = 0;
    mutable uint64_t m_boundsVersion = 0;
};

}  // namespace gloam
