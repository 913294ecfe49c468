#pragma once
// Carried by scenes so that they load; it has no fields and does nothing.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class AnimatePostPros : public Component {
    GLOAM_COMPONENT(AnimatePostPros)
};

}  // namespace gloam
