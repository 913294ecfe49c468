/*
 * Forwards one call to the event list a scene author filled in, and registers both so that scenes
 * can reach them.
 */
#include "interaction/InteractCallEvent.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void InteractCallEvent::InteractCall() { interactEvent.invoke(); }

GLOAM_COMPONENT_BEGIN(InteractCallEvent)
    t.field("interactEvent", &InteractCallEvent::interactEvent);
    t.op("InteractCall", &InteractCallEvent::InteractCall);
GLOAM_COMPONENT_END

}  // namespace gloam
