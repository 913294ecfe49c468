#pragma once
// One side's trigger volume of an AutomaticDoor: the player ("Player") or a monster
// ("Enemy") stepping in opens the door for this side, stepping out lets it close once the
// other side is empty too. The flag is one bool, not a count: with two actors inside, the
// first to leave clears it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class AutomaticDoor;

class DoorTrigger : public Component {
    GLOAM_COMPONENT(DoorTrigger)
public:
    int triggerID = 0;  // 0 side A, 1 side B
    Ref<AutomaticDoor> m_automaticDoor;
    bool m_actorOnTrigger = false;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

}  // namespace gloam
