/*
 * Takes the first emitter out of looping, then polls it until it falls silent and enables the
 * second.
 */
#include "behaviours/LoopMusicLevels.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LoopMusicLevels::start() {
    // While it looped, isPlaying would stay true and update would never get to the second music.
    if (SoundEmitter* first = m_missing.get(m_loopMusic1, *this, "start")) first->loop = false;
}

void LoopMusicLevels::update() {
    SoundEmitter* first = m_missing.get(m_loopMusic1, *this, "update");
    if (!first || first->isPlaying()) return;
    if (SoundEmitter* second = m_missing.get(m_loopMusic2, *this, "update")) second->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(LoopMusicLevels)
    t.field("m_loopMusic1", &LoopMusicLevels::m_loopMusic1);
    t.field("m_loopMusic2", &LoopMusicLevels::m_loopMusic2);
GLOAM_COMPONENT_END

}  // namespace gloam
