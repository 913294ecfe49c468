/*
 * Plays the closing sequence as one routine whose waits add up: the animator is enabled at 7 s,
 * the menu loads at 7 + 3 = 10 s.
 */
#include "powerlevel/EndDemo.h"

#include "platform/animation/StateAnimator.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void EndDemo::start() { startRoutine(Ending()); }

Routine EndDemo::Ending() {
    co_await wait(kAnimationWait);
    Anim->setEnabled(true);
    co_await wait(kLoadWait);
    runtime().scenes().loadScene(kMenuScene);
}

GLOAM_COMPONENT_BEGIN(EndDemo)
    t.field("Anim", &EndDemo::Anim);
GLOAM_COMPONENT_END

}  // namespace gloam
