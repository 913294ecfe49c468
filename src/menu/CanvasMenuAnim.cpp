/*
 * Turns on one referenced animator after a two-second wait, held in a routine so that start itself
 * returns at once.
 */
#include "menu/CanvasMenuAnim.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void CanvasMenuAnim::start() { startRoutine(WaitAndPlay()); }

Routine CanvasMenuAnim::WaitAndPlay() {
    co_await wait(2.0f);
    Anim->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(CanvasMenuAnim)
    t.field("Anim", &CanvasMenuAnim::Anim);
GLOAM_COMPONENT_END

}  // namespace gloam
