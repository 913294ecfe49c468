/*
 * Registers the component type and binds its `walkable` field by name.
 */
#include "platform/navigation/NavigationStatic.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(NavigationStatic)
    t.field("walkable", &NavigationStatic::walkable);
GLOAM_COMPONENT_END

}  // namespace gloam
