/*
 * Registers the component type with no fields or operations.
 */
#include "behaviours/Movement.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(Movement)
GLOAM_COMPONENT_END

}  // namespace gloam
