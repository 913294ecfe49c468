/*
 * Registers the single Light1 reference under its field name; there is no behaviour to run.
 */
#include "powerlevel/FuncionLights.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(FuncionLights)
    t.field("Light1", &FuncionLights::Light1);
GLOAM_COMPONENT_END

}  // namespace gloam
