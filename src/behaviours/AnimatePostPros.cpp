/*
 * Registers the component type with an empty field table.
 */
#include "behaviours/AnimatePostPros.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(AnimatePostPros)
GLOAM_COMPONENT_END

}  // namespace gloam
