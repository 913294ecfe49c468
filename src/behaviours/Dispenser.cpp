/*
 * Polls the speaker on each update and, once it is silent, enables the animation, then the card's
 * sound, then activates the card. Each reference is fetched just before its use, so a missing one
 * ends the tick with the earlier steps done.
 */
#include "behaviours/Dispenser.h"

#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void Dispenser::update() {
    SoundEmitter* speaker = m_missing.get(m_audioSpeaker, *this, "update");
    // A missing speaker also ends the tick, so no card comes out.
    if (!speaker || speaker->isPlaying()) return;
    StateAnimator* animation = m_missing.get(m_animacionCard, *this, "update");
    if (!animation) return;
    animation->setEnabled(true);
    SoundEmitter* cardSound = m_missing.get(m_audioCard, *this, "update");
    if (!cardSound) return;
    cardSound->setEnabled(true);
    SceneObject* card = m_missing.get(m_interactCard, *this, "update");
    if (!card) return;
    card->setActive(true);
}

GLOAM_COMPONENT_BEGIN(Dispenser)
    t.field("m_audioSpeaker", &Dispenser::m_audioSpeaker);
    t.field("m_audioCard", &Dispenser::m_audioCard);
    t.field("m_animacionCard", &Dispenser::m_animacionCard);
    t.field("m_interactCard", &Dispenser::m_interactCard);
GLOAM_COMPONENT_END

}  // namespace gloam
