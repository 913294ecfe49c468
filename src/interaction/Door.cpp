/*
 * Swings the door by turning m_isOpen over and playing the clip and sound for the new state.
 */
#include "interaction/Door.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void Door::Interact() {
    // A tap during a swing is dropped, not queued. The flag turns as the clip starts, so isOpen()
    // already reads true while the door is still swinging open.
    if (m_doorAnimation->isPlaying()) return;
    if (m_isOpen) {
        m_isOpen = false;
        m_doorAnimation->play(m_closeDoorAnimationName);
        playClipAtPoint(scene(), closeSound, transform().position(), 1.0f);
    } else {
        m_isOpen = true;
        m_doorAnimation->play(m_openDoorAnimationName);
        playClipAtPoint(scene(), openSound, transform().position(), 1.0f);
    }
}

GLOAM_COMPONENT_BEGIN(Door)
    t.field("m_doorAnimation", &Door::m_doorAnimation);
    t.field("m_openDoorAnimationName", &Door::m_openDoorAnimationName);
    t.field("m_closeDoorAnimationName", &Door::m_closeDoorAnimationName);
    t.state("m_isOpen", &Door::m_isOpen);
    t.field("openSound", &Door::openSound);
    t.field("closeSound", &Door::closeSound);
    t.field("unlockSound", &Door::unlockSound);
    t.op("Interact", &Door::Interact);
GLOAM_COMPONENT_END

}  // namespace gloam
