/*
 * Resets the running game's clock speed once on start and registers the component.
 */
#include "powerlevel/TimeReal.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void TimeReal::start() { runtime().setTimeScale(1.0f); }

GLOAM_COMPONENT_BEGIN(TimeReal)
GLOAM_COMPONENT_END

}  // namespace gloam
