#pragma once
// Loads "Floor1" 5 seconds (scaled game time) after the splash scene starts.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SplashToMenu : public Component {
    GLOAM_COMPONENT(SplashToMenu)
public:
    void start() override;

private:
    Routine WaitSplash();
};

}  // namespace gloam
