#include "powerlevel/ViewRay.h"

#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace gloam {

bool castViewRay(const Component& from, float range, RaycastHit& hit) {
    // Forward scaled by the range, turned into the world and made unit length: a range of
    // zero, a negative one or one that is no number gives no usable direction.
    if (!(range > 0.0f) || !std::isfinite(range)) return false;
    const Vec3 scaled = from.transform().transformDirection(Vec3(0.0f, 0.0f, 1.0f) * range);
    const float length = glm::length(scaled);
    if (!(length >= 1e-5f)) return false;
    PhysicsWorld* physics = PhysicsWorld::of(from.scene());
    if (!physics) return false;
    return physics->raycast(from.transform().position(), scaled / length, range, kDefaultRaycastLayers, hit);
}

}  // namespace gloam
