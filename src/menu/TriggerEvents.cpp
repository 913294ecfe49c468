/*
 * Latches a flag on the first entry by a collider tagged Player, and LoadState reads that flag.
 * The flag is also a scene field, so a scene can start with it set.
 */
#include "menu/TriggerEvents.h"

#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void TriggerEvents::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || activated) return;
    interactEvent.invoke();
    activated = true;
}

void TriggerEvents::LoadState() {
    if (activated) OnSaveEvent.invoke();
}

GLOAM_COMPONENT_BEGIN(TriggerEvents)
t.field("interactEvent", &TriggerEvents::interactEvent);
t.field("activated", &TriggerEvents::activated);
t.field("OnSaveEvent", &TriggerEvents::OnSaveEvent);
t.op("LoadState", &TriggerEvents::LoadState);
GLOAM_COMPONENT_END

}  // namespace gloam
