/*
 * Looks up the mesh renderer in awake and disables it; m_render is registered as state, not as a
 * field.
 */
#include "behaviours/DisableOnGame.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void DisableOnGame::awake() {
    m_render = getComponent<MeshRenderer>();
    m_render->setEnabled(false);
}

GLOAM_COMPONENT_BEGIN(DisableOnGame)
    t.state("m_render", &DisableOnGame::m_render);
GLOAM_COMPONENT_END

}  // namespace gloam
