/*
 * Controls one animator through two registered operations, one that enables it and one that sends
 * it to its restart state.
 */
#include "powerlevel/LeverMain.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LeverMain::FirstLever() { m_leverAnim->setEnabled(true); }

void LeverMain::RestartLever() {
    StateAnimator& anim = *m_leverAnim;
    // Set before the jump, so the parameter is already true when the restart state begins.
    anim.setBool(kRestartParameter, true);
    anim.play(kRestartState);
}

GLOAM_COMPONENT_BEGIN(LeverMain)
    t.field("m_leverAnim", &LeverMain::m_leverAnim);
    t.op("FirstLever", &LeverMain::FirstLever);
    t.op("RestartLever", &LeverMain::RestartLever);
GLOAM_COMPONENT_END

}  // namespace gloam
