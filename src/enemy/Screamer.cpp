/*
 * Runs the delay in a routine, so waiting for the scare does not hold up the frame that starts it.
 */
#include "enemy/Screamer.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void Screamer::start() { startRoutine(Scream()); }

Routine Screamer::Scream() {
    co_await wait(kDelay);
    m_screamer->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(Screamer)
    t.field("m_screamer", &Screamer::m_screamer);
GLOAM_COMPONENT_END

}  // namespace gloam
