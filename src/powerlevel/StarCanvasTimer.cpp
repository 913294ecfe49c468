/*
 * Plays one timed opening sequence, launched by start: a text animation and Script first, then a
 * black fade, then the change to the wake-up objects. Each wait counts from the stage before it,
 * so changing one constant shifts the later stages as well.
 */
#include "powerlevel/StarCanvasTimer.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/CountdownTimer.h"

namespace gloam {

void StarCanvasTimer::start() { startRoutine(Opening()); }

Routine StarCanvasTimer::Opening() {
    co_await wait(kTextWait);
    TextAnimation->setEnabled(true);
    Script->setEnabled(true);
    co_await wait(kFadeWait);
    BlackFade->setActive(true);
    co_await wait(kWakeUpWait);
    // There is no wait between these steps, so the fades and the timer go in the same tick as the
    // wake-up pair comes on.
    BlackFade->setActive(false);
    BlackFade2->setActive(false);
    timer->setActive(false);
    m_blackWakeUp->setActive(true);
    m_cameraWakeUp->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(StarCanvasTimer)
    t.field("Script", &StarCanvasTimer::Script);
    t.field("BlackFade", &StarCanvasTimer::BlackFade);
    t.field("BlackFade2", &StarCanvasTimer::BlackFade2);
    t.field("timer", &StarCanvasTimer::timer);
    t.field("m_blackWakeUp", &StarCanvasTimer::m_blackWakeUp);
    t.field("m_cameraWakeUp", &StarCanvasTimer::m_cameraWakeUp);
    t.field("TextAnimation", &StarCanvasTimer::TextAnimation);
GLOAM_COMPONENT_END

}  // namespace gloam
