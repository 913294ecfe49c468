#pragma once
// Marks the object that starts the security-camera view when the player uses it; the
// interaction ray looks for it on the tapped object.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SecurityComputer : public Component {
    GLOAM_COMPONENT(SecurityComputer)
};

}  // namespace gloam
