/*
 * Calls play on the emitter in Sonido at each trigger entry of a collider tagged Player, even if
 * it is still sounding.
 */
#include "behaviours/PlaySoundOnEnter.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void PlaySoundOnEnter::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Sonido->play();
}

GLOAM_COMPONENT_BEGIN(PlaySoundOnEnter)
    t.field("Sonido", &PlaySoundOnEnter::Sonido);
GLOAM_COMPONENT_END

}  // namespace gloam
