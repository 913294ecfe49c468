#pragma once
// Marks an object and its children as part of the navigation bake whatever their layer:
// their colliders (and, where an object has no collider, its drawn mesh) are baked as
// floor and walls, or with `walkable` false as an obstacle that is cut out of the floor
// with an agent radius of clearance. A disabled marker marks nothing.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class NavigationStatic : public Component {
    GLOAM_COMPONENT(NavigationStatic)
public:
    bool walkable = true;
};

}  // namespace gloam
