/*
 * Drives the flashlight's animator through one bool of inverted sense: on writes false, off writes
 * true. Both set a state instead of toggling it, so repeating a call writes the same value.
 */
#include "powerlevel/FlashLight.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void FlashLight::FlashLightOn() { m_myFlashLight->setBool(kOffParameter, false); }

void FlashLight::FlashLightOff() { m_myFlashLight->setBool(kOffParameter, true); }

GLOAM_COMPONENT_BEGIN(FlashLight)
    t.field("m_myFlashLight", &FlashLight::m_myFlashLight);
    t.op("FlashLightOn", &FlashLight::FlashLightOn);
    t.op("FlashLightOff", &FlashLight::FlashLightOff);
GLOAM_COMPONENT_END

}  // namespace gloam
