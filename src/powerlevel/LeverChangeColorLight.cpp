/*
 * Switches on a light and a material's glow after a delay. TurnOn only starts the routine and
 * returns; the wait happens inside Esperar.
 */
#include "powerlevel/LeverChangeColorLight.h"

#include "platform/render/Material.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"

namespace gloam {

void LeverChangeColorLight::TurnOn() { startRoutine(Esperar()); }

Routine LeverChangeColorLight::Esperar() {
    co_await wait(kDelay);
    m_light->setActive(true);
    // requireMaterial throws on an empty field, and by then the light is already on.
    requireMaterial(m_material, "m_material").enableKeyword("_EMISSION");
}

GLOAM_COMPONENT_BEGIN(LeverChangeColorLight)
    t.field("m_light", &LeverChangeColorLight::m_light);
    t.field("m_material", &LeverChangeColorLight::m_material);
    t.op("TurnOn", &LeverChangeColorLight::TurnOn);
GLOAM_COMPONENT_END

}  // namespace gloam
