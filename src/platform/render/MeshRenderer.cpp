/*
 * Turns the mesh's own box into a world-space sphere and box for the drawn object, and registers
 * the component's fields. Both volumes are worked out on each call from the cached box of
 * localBounds() and the current pose, so only a new mesh id or version refreshes the cache.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Material.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {

const Mesh::Bounds& MeshRenderer::localBounds() const {
    if (!mesh) {
        m_bounds = {};
        m_boundsMesh = 0;
        return m_bounds;
    }
    if (m_boundsMesh != mesh->id() || m_boundsVersion != mesh->version()) {
        m_bounds = mesh->bounds();
        m_boundsMesh = mesh->id();
        m_boundsVersion = mesh->version();
    }
    return m_bounds;
}

void MeshRenderer::worldSphere(Vec3& centre, float& radius) const {
    const Mesh::Bounds& b = localBounds();
    const Mat4& m = transform().localToWorld();
    centre = Vec3(m * Vec4((b.min + b.max) * 0.5f, 1.0f));
    // The longest matrix column is the largest stretch of a mesh axis: a 2 x 2 x 2 box scaled by
    // (1, 3, 1) gets radius 1.73 * 3 = 5.2.
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    radius = glm::length(b.max - b.min) * 0.5f * scale;
    // One sum tests all three coordinates, since a NaN or infinity in any of them survives the
    // addition.
    if (!std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z)) {
        centre = Vec3(0.0f);
        radius = -1.0f;  // a pose that is no pose draws nothing
    }
}

void MeshRenderer::worldBox(Vec3& min, Vec3& max) const {
    const Mesh::Bounds& b = localBounds();
    const Mat4& m = transform().localToWorld();
    const Vec3 centre = Vec3(m * Vec4((b.min + b.max) * 0.5f, 1.0f));
    const Vec3 half = (b.max - b.min) * 0.5f;
    // Each world axis spans the absolute values of the matrix row times the half size.
    Vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) extent[axis] += std::abs(m[k][axis]) * half[k];
    min = centre - extent;
    max = centre + extent;
}

GLOAM_COMPONENT_BEGIN(MeshRenderer)
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::material);
    t.field("castShadows", &MeshRenderer::castShadows);
GLOAM_COMPONENT_END

}  // namespace gloam
