#pragma once
// A world object that does something when used: a tap, or the required inventory item
// dropped on it (the interaction ray decides which), runs its scene-authored event list.
// A one-time object runs it only once.

#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class InteractObject : public Component {
    GLOAM_COMPONENT(InteractObject)
public:
    EventList Interact_Event;
    int m_itemToInteractId = -1;  // the item needed to use it; -1 for none
    bool m_useOneTime = false;
    bool m_removeItemAfterUse = false;
    bool m_used = false;

    void Interact();
};

}  // namespace gloam
