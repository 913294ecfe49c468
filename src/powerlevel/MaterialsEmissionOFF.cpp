/*
 * Clears one shader keyword from four materials, once, in start. It undoes what
 * LeverChangeColorLight does to a material it shares with this component.
 */
#include "powerlevel/MaterialsEmissionOFF.h"

#include "platform/render/Material.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"

namespace gloam {

// Each field goes through requireMaterial, so the first empty one ends the work: with m_lampGreen3
// empty, 1 and 2 are put out and 4 stays as it was.
void MaterialsEmissionOFF::start() {
    requireMaterial(m_lampGreen1, "m_lampGreen1").disableKeyword("_EMISSION");
    requireMaterial(m_lampGreen2, "m_lampGreen2").disableKeyword("_EMISSION");
    requireMaterial(m_lampGreen3, "m_lampGreen3").disableKeyword("_EMISSION");
    requireMaterial(m_lampGreen4, "m_lampGreen4").disableKeyword("_EMISSION");
}

GLOAM_COMPONENT_BEGIN(MaterialsEmissionOFF)
    t.field("m_lampGreen1", &MaterialsEmissionOFF::m_lampGreen1);
    t.field("m_lampGreen2", &MaterialsEmissionOFF::m_lampGreen2);
    t.field("m_lampGreen3", &MaterialsEmissionOFF::m_lampGreen3);
    t.field("m_lampGreen4", &MaterialsEmissionOFF::m_lampGreen4);
GLOAM_COMPONENT_END

}  // namespace gloam
