/*
 * Passes a call made by name on to the event list in m_Event.
 */
#include "behaviours/AnimationEvent.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void AnimationEvent::MyNewAnimationEvent() { m_Event.invoke(); }

GLOAM_COMPONENT_BEGIN(AnimationEvent)
    t.field("m_Event", &AnimationEvent::m_Event);
    // Clip events find the operation by this string.
    t.op("MyNewAnimationEvent", &AnimationEvent::MyNewAnimationEvent);
GLOAM_COMPONENT_END

}  // namespace gloam
