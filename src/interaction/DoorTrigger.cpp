/*
 * Passes the entries and exits of actors to the door with this volume's side, and ignores other
 * colliders.
 */
#include "interaction/DoorTrigger.h"

#include "interaction/AutomaticDoor.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

namespace {
bool isActor(const Collider& c) { return c.compareTag("Player") || c.compareTag("Enemy"); }
}  // namespace

void DoorTrigger::onTriggerEnter(Collider& other) {
    if (!isActor(other)) return;
    m_actorOnTrigger = true;
    m_automaticDoor->ActorEnterOnTrigger(triggerID);
}

void DoorTrigger::onTriggerExit(Collider& other) {
    if (!isActor(other)) return;
    // The flag is cleared before the call, because ActorExitTrigger() reads both volumes' flags
    // and would leave the door open if this one were still set.
    m_actorOnTrigger = false;
    m_automaticDoor->ActorExitTrigger(triggerID);
}

GLOAM_COMPONENT_BEGIN(DoorTrigger)
    t.field("triggerID", &DoorTrigger::triggerID);
    t.field("m_automaticDoor", &DoorTrigger::m_automaticDoor);
    t.field("m_actorOnTrigger", &DoorTrigger::m_actorOnTrigger);
GLOAM_COMPONENT_END

}  // namespace gloam
