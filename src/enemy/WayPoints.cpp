/*
 * Registers the marker fields under the names by which scene files set them.
 */
#include "enemy/WayPoints.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(WayPoints)
    t.field("m_sphereDrawRadius", &WayPoints::m_sphereDrawRadius);
    t.field("m_color", &WayPoints::m_color);
GLOAM_COMPONENT_END

}  // namespace gloam
