/*
 * Starts a routine that waits and then requests the scene named in a scene field, without waiting
 * for that load.
 */
#include "menu/ReloadLevel.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void ReloadLevel::start() { startRoutine(Reload()); }

Routine ReloadLevel::Reload() {
    co_await wait(5.0f);
    runtime().scenes().loadSceneAsync(Nivel);
}

GLOAM_COMPONENT_BEGIN(ReloadLevel)
t.field("Nivel", &ReloadLevel::Nivel);
GLOAM_COMPONENT_END

}  // namespace gloam
