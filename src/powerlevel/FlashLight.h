#pragma once
// Switches the flashlight's animator between on and off through its bool "FlashLightOff".

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class FlashLight : public Component {
    GLOAM_COMPONENT(FlashLight)
public:
    static constexpr const char* kOffParameter = "FlashLightOff";

    Ref<StateAnimator> m_myFlashLight;

    void FlashLightOn();
    void FlashLightOff();
};

}  // namespace gloam
