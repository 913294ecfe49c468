#pragma once
// A door that opens by itself for actors: a trigger volume on each side (A and B) reports
// the player or a monster stepping in, and the door plays the opening clip for that side;
// once both volumes are empty it plays the matching closing clip. A locked door ignores
// actors and opens only after Unlock (its key dropped on it, a key counter); a jammed door
// or one without power keeps its volumes switched off until Unlock or SetPower.
//
// While the door will not open for an actor (locked, or its volumes off) the navigation
// gate on the door's object or above it is closed, so monsters plan no way through the
// doorway; the closed leaf's own collider keeps the player out.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class ClipAnimator;
class DoorTrigger;
class NavGate;
class SoundClip;

class AutomaticDoor : public Component {
    GLOAM_COMPONENT(AutomaticDoor)
public:
    Ref<ClipAnimator> m_doorAnimation;
    Ref<DoorTrigger> m_triggerA;
    Ref<DoorTrigger> m_triggerB;
    Ref<SceneObject> m_triggersParent;
    std::string m_open_A_Name;
    std::string m_open_B_Name;
    std::string m_close_A_Name;
    std::string m_close_B_Name;
    bool m_locked = false;
    bool m_jamned = false;
    bool m_needPower = false;
    int m_keyId = 0;

private:
    int m_state = 0;  // 0 closed, 1 opened from side A, 2 opened from side B

public:
    SoundClip* m_openSound = nullptr;
    SoundClip* m_closeSound = nullptr;
    SoundClip* m_unlockSound = nullptr;

    void awake() override;

    // After a second: unlocked, unjammed and open to actors (power is not looked at).
    void Unlock();
    // Power on: open to actors at once (a locked door still ignores them).
    void SetPower();
    void ActorEnterOnTrigger(int triggerID);
    void ActorExitTrigger(int triggerID);

    int state() const { return m_state; }

private:
    Routine WaitForUnlock();
    void playAtDoor(SoundClip* clip);
    // Closes the navigation gate while no actor can open the door.
    void updateGate();

    Ref<NavGate> m_navGate;
};

}  // namespace gloam
