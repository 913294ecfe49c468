#pragma once
// Sets the game time scale back to 1 before its first frame, whatever an earlier scene
// (a game left paused) set.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TimeReal : public Component {
    GLOAM_COMPONENT(TimeReal)
public:
    void start() override;
};

}  // namespace gloam
