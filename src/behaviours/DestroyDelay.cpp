#include "behaviours/DestroyDelay.h"

#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void DestroyDelay::start() { startRoutine(WaitAndDestroy()); }

Routine DestroyDelay::WaitAndDestroy() {
    // A delay that is not a number or below zero waits no time: the object goes next frame.
    co_await wait(destroyDelay);
    scene().destroy(sceneObject());
}

GLOAM_COMPONENT_BEGIN(DestroyDelay)
    t.field("destroyDelay", &DestroyDelay::destroyDelay);
GLOAM_COMPONENT_END

}  // namespace gloam
