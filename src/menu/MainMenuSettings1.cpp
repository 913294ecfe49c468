/*
 * Two operations bound by name from scene data each flip one bool on a state animator, and what
 * then moves is up to that animator's own setup.
 */
#include "menu/MainMenuSettings1.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void MainMenuSettings1::PlayAnim() { m_playAnim->setBool("Play", true); }

void MainMenuSettings1::PlayAnimBack() { m_playAnim->setBool("Play", false); }

GLOAM_COMPONENT_BEGIN(MainMenuSettings1)
    t.field("m_playAnim", &MainMenuSettings1::m_playAnim);
    t.op("PlayAnim", &MainMenuSettings1::PlayAnim);
    t.op("PlayAnimBack", &MainMenuSettings1::PlayAnimBack);
GLOAM_COMPONENT_END

}  // namespace gloam
