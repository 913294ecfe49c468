#pragma once
// A hinged door: every tap that arrives while none of its clips plays swings it open or
// shut, with its sound at the door.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class ClipAnimator;
class SoundClip;

class Door : public Component {
    GLOAM_COMPONENT(Door)
public:
    Ref<ClipAnimator> m_doorAnimation;
    std::string m_openDoorAnimationName;
    std::string m_closeDoorAnimationName;

private:
    bool m_isOpen = false;

public:
    SoundClip* openSound = nullptr;
    SoundClip* closeSound = nullptr;
    SoundClip* unlockSound = nullptr;  // authored with the door; never played

    void Interact();

    bool isOpen() const { return m_isOpen; }
};

}  // namespace gloam
