#pragma once
// Loads "Level1" asynchronously 22 seconds (scaled game time) after its scene starts.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class LoadLevel1 : public Component {
    GLOAM_COMPONENT(LoadLevel1)
public:
    void start() override;

private:
    Routine WaitLevel();
};

}  // namespace gloam
