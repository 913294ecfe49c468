/*
 * Registers a marker component that has no fields of its own.
 */
#include "game/SecurityComputer.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(SecurityComputer)
GLOAM_COMPONENT_END

}  // namespace gloam
