/*
 * Needs no scene fields: start launches a routine whose delay and target scene are both fixed in
 * the code.
 */
#include "menu/SplashToMenu.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void SplashToMenu::start() { startRoutine(WaitSplash()); }

Routine SplashToMenu::WaitSplash() {
    co_await wait(5.0f);
    runtime().scenes().loadScene("Floor1");
}

GLOAM_COMPONENT_BEGIN(SplashToMenu)
GLOAM_COMPONENT_END

}  // namespace gloam
