#pragma once
// A one-shot trigger volume: the player's first entry invokes interactEvent; LoadState
// replays OnSaveEvent once the trigger has fired. It fires once per scene load.

#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TriggerEvents : public Component {
    GLOAM_COMPONENT(TriggerEvents)
public:
    EventList interactEvent;
    bool activated = false;
    EventList OnSaveEvent;

    void onTriggerEnter(Collider& other) override;

    void LoadState();
};

}  // namespace gloam
