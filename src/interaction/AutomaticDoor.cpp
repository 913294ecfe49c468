/*
 * Runs the door from the reports of its two trigger volumes. m_state remembers the side that
 * opened it, so that the closing clip matches the opening one and a second entry does not play the
 * opening again. m_locked and the active state of m_triggersParent decide whether the navigation
 * gate is closed, so the methods that change them call updateGate() afterwards.
 */
#include "interaction/AutomaticDoor.h"

#include "interaction/DoorTrigger.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/navigation/NavGate.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void AutomaticDoor::awake() {
    m_navGate = getComponentInParent<NavGate>();
    // Any one of the three flags keeps the volumes off. updateGate() reads their active state, so
    // it has to come second.
    m_triggersParent->setActive(!m_locked && !m_jamned && !m_needPower);
    updateGate();
}

void AutomaticDoor::Unlock() {
    if (m_unlockSound) playAtDoor(m_unlockSound);
    // The flags keep their old values until the wait ends, so a locked door goes on ignoring
    // actors for that second.
    startRoutine(WaitForUnlock());
}

Routine AutomaticDoor::WaitForUnlock() {
    co_await wait(1.0f);
    m_locked = false;
    m_jamned = false;
    m_triggersParent->setActive(true);
    updateGate();
}

void AutomaticDoor::SetPower() {
    m_needPower = false;
    m_triggersParent->setActive(true);
    updateGate();
}

void AutomaticDoor::ActorEnterOnTrigger(int triggerID) {
    if (m_locked || m_state != 0) return;
    if (triggerID == 0) {
        playAtDoor(m_openSound);
        m_doorAnimation->play(m_open_A_Name);
        m_state = 1;
    } else if (triggerID == 1) {
        playAtDoor(m_openSound);
        m_doorAnimation->play(m_open_B_Name);
        m_state = 2;
    }
}

// Waits until both volumes report empty, then closes by m_state and not by the side just left: an
// actor who enters at A and leaves through B gets the A closing clip.
void AutomaticDoor::ActorExitTrigger(int /*triggerID*/) {
    if (m_locked || m_triggerA->m_actorOnTrigger || m_triggerB->m_actorOnTrigger) return;
    if (m_state == 2) {
        playAtDoor(m_closeSound);
        m_doorAnimation->play(m_close_B_Name);
        m_state = 0;
    } else if (m_state == 1) {
        playAtDoor(m_closeSound);
        m_doorAnimation->play(m_close_A_Name);
        m_state = 0;
    }
}

void AutomaticDoor::playAtDoor(SoundClip* clip) { playClipAtPoint(scene(), clip, transform().position(), 1.0f); }

void AutomaticDoor::updateGate() {
    NavGate* gate = m_navGate.get();
    // The gate is optional; a door without one skips this step.
    if (!gate) return;
    const SceneObject* triggers = m_triggersParent.get();
    gate->setClosed(m_locked || !triggers || !triggers->activeSelf());
}

GLOAM_COMPONENT_BEGIN(AutomaticDoor)
    t.field("m_doorAnimation", &AutomaticDoor::m_doorAnimation);
    t.field("m_triggerA", &AutomaticDoor::m_triggerA);
    t.field("m_triggerB", &AutomaticDoor::m_triggerB);
    t.field("m_triggersParent", &AutomaticDoor::m_triggersParent);
    t.field("m_open_A_Name", &AutomaticDoor::m_open_A_Name);
    t.field("m_open_B_Name", &AutomaticDoor::m_open_B_Name);
    t.field("m_close_A_Name", &AutomaticDoor::m_close_A_Name);
    t.field("m_close_B_Name", &AutomaticDoor::m_close_B_Name);
    t.field("m_locked", &AutomaticDoor::m_locked);
    t.field("m_jamned", &AutomaticDoor::m_jamned);
    t.field("m_needPower", &AutomaticDoor::m_needPower);
    t.field("m_keyId", &AutomaticDoor::m_keyId);
    t.state("m_state", &AutomaticDoor::m_state);
    t.field("m_openSound", &AutomaticDoor::m_openSound);
    t.field("m_closeSound", &AutomaticDoor::m_closeSound);
    t.field("m_unlockSound", &AutomaticDoor::m_unlockSound);
    t.state("m_navGate", &AutomaticDoor::m_navGate);
    t.op("Unlock", &AutomaticDoor::Unlock);
    t.op("SetPower", &AutomaticDoor::SetPower);
    t.op("ActorEnterOnTrigger", &AutomaticDoor::ActorEnterOnTrigger);
    t.op("ActorExitTrigger", &AutomaticDoor::ActorExitTrigger);
GLOAM_COMPONENT_END

}  // namespace gloam
