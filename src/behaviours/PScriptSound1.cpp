/*
 * Enables the emitter in m_audio once, from start; playing is left to the emitter itself.
 */
#include "behaviours/PScriptSound1.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void PScriptSound1::start() { m_audio->setEnabled(true); }

GLOAM_COMPONENT_BEGIN(PScriptSound1)
    t.field("m_audio", &PScriptSound1::m_audio);
GLOAM_COMPONENT_END

}  // namespace gloam
