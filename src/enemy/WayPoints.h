#pragma once
// Marks the scene object whose children are the level's patrol waypoints, in child order.
// Monsters copy the children when they load; the component itself has no behaviour in a
// running game. Its two fields describe the markers a scene view draws at each waypoint.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class WayPoints : public Component {
    GLOAM_COMPONENT(WayPoints)
public:
    float m_sphereDrawRadius = 0;
    // Four 8-bit channels; a scene file writes [r, g, b, a] (0..255) or "#rrggbbaa".
    Color32 m_color;
};

}  // namespace gloam
