#pragma once
// Runs a scene-authored event list when an animation clip's event calls
// MyNewAnimationEvent (a clip event of that name on an animator of the same object).

#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class AnimationEvent : public Component {
    GLOAM_COMPONENT(AnimationEvent)
public:
    EventList m_Event;

    void MyNewAnimationEvent();
};

}  // namespace gloam
