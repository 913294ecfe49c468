/*
 * Runs the authored event list on use, and lets a one-time object through only while m_used is
 * still false.
 */
#include "interaction/InteractObject.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void InteractObject::Interact() {
    if (m_used) return;
    // Set before the events run, so an event that calls Interact on this object again returns at
    // once.
    if (m_useOneTime) m_used = true;
    Interact_Event.invoke();
}

GLOAM_COMPONENT_BEGIN(InteractObject)
    t.field("Interact_Event", &InteractObject::Interact_Event);
    t.field("m_itemToInteractId", &InteractObject::m_itemToInteractId);
    t.field("m_useOneTime", &InteractObject::m_useOneTime);
    t.field("m_removeItemAfterUse", &InteractObject::m_removeItemAfterUse);
    t.field("m_used", &InteractObject::m_used);
    t.op("Interact", &InteractObject::Interact);
GLOAM_COMPONENT_END

}  // namespace gloam
