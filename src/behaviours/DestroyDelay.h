#pragma once
// Destroys its own object destroyDelay seconds of scaled game time after its first frame:
// time spent paused does not count.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class DestroyDelay : public Component {
    GLOAM_COMPONENT(DestroyDelay)
public:
    float destroyDelay = 0;

    void start() override;

private:
    Routine WaitAndDestroy();
};

}  // namespace gloam
