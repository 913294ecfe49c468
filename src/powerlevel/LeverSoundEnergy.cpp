/*
 * Plays one emitter after a delay. SoundLever only starts the routine and returns; the wait and
 * the play call happen inside Sonido, so the caller is not held up.
 */
#include "powerlevel/LeverSoundEnergy.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LeverSoundEnergy::SoundLever() { startRoutine(Sonido()); }

Routine LeverSoundEnergy::Sonido() {
    co_await wait(kDelay);
    m_energyLever->play();
}

GLOAM_COMPONENT_BEGIN(LeverSoundEnergy)
    t.field("m_energyLever", &LeverSoundEnergy::m_energyLever);
    t.op("SoundLever", &LeverSoundEnergy::SoundLever);
GLOAM_COMPONENT_END

}  // namespace gloam
