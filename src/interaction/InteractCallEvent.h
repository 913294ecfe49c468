#pragma once
// Runs a scene-authored event list when the scene calls InteractCall (an animation event,
// a button, another event list).

#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class InteractCallEvent : public Component {
    GLOAM_COMPONENT(InteractCallEvent)
public:
    EventList interactEvent;

    void InteractCall();
};

}  // namespace gloam
