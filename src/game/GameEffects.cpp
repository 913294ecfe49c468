// Picture effects and eye pills of GameControll: the effect of a read picture and its
// undo, the picture and pill counts, and the view through the nearest monster's eyes with
// its watch-time budget.

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

namespace gloam {

void GameControll::AddEyePills(int cnt) {
    m_eyesCount += cnt;
    m_eyesPillsAnimationUI->play(m_addEyesPillsAnimation);
}

}  // namespace gloam
