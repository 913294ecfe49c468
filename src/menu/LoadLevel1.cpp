/*
 * Waits in a routine begun by start, then requests the fixed scene "Level1"; the delay does not
 * hold up the frame.
 */
#include "menu/LoadLevel1.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void LoadLevel1::start() { startRoutine(WaitLevel()); }

Routine LoadLevel1::WaitLevel() {
    co_await wait(22.0f);
    runtime().scenes().loadSceneAsync("Level1");
}

GLOAM_COMPONENT_BEGIN(LoadLevel1)
GLOAM_COMPONENT_END

}  // namespace gloam
