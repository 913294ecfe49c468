/*
 * Registers the component type with no fields or operations.
 */
#include "behaviours/ChangeCamaraFloo1.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(ChangeCamaraFloo1)
GLOAM_COMPONENT_END

}  // namespace gloam
