#pragma once
// The base of every collider component (box, sphere, capsule, static mesh). A collider
// follows its object's transform, takes part while its object is active and it is enabled,
// and is either solid or a trigger volume. Its layer is its object's layer.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <vector>

namespace gloam {

class Collider : public Component {
    GLOAM_COMPONENT(Collider)
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // local offset of the shape

    // The shape as world-space triangles (navigation baking, debug drawing).
    virtual void collectTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
};

}  // namespace gloam
