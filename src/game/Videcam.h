#pragma once
// One security camera of a level: the camera object shown while it is watched and the room
// name shown under the view. The game controller finds every one when it loads.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Videcam : public Component {
    GLOAM_COMPONENT(Videcam)
public:
    Ref<SceneObject> m_camera;
    std::string m_cameraRoonName;
};

}  // namespace gloam
