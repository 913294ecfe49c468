/*
 * Assigns instead of adding: each update overwrites LockAxis with the area's TouchDist, which is
 * (0, 0) once a released area has updated.
 */
#include "player/TouchController.h"

#include "player/CameraLook.h"
#include "player/FixedTouchField2.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void TouchController::update() { _CameraLook->LockAxis = _FixedTouchField->TouchDist; }

GLOAM_COMPONENT_BEGIN(TouchController)
    t.field("_FixedTouchField", &TouchController::_FixedTouchField);
    t.field("_CameraLook", &TouchController::_CameraLook);
GLOAM_COMPONENT_END

}  // namespace gloam
