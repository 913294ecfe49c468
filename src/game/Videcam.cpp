/*
 * Binds the camera reference and the room name to their field names.
 */
#include "game/Videcam.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(Videcam)
    t.field("m_camera", &Videcam::m_camera);
    t.field("m_cameraRoonName", &Videcam::m_cameraRoonName);
GLOAM_COMPONENT_END

}  // namespace gloam
