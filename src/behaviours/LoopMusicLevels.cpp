#include "behaviours/LoopMusicLevels.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LoopMusicLevels::start() { m_loopMusic1->loop = false; }

// Enabling an emitter that is already enabled changes nothing, so this may run every tick.
void LoopMusicLevels::update() {
    if (!m_loopMusic1->isPlaying()) m_loopMusic2->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(LoopMusicLevels)
    t.field("m_loopMusic1", &LoopMusicLevels::m_loopMusic1);
    t.field("m_loopMusic2", &LoopMusicLevels::m_loopMusic2);
GLOAM_COMPONENT_END

}  // namespace gloam
