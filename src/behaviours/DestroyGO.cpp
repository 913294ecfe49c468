/*
 * Asks the scene, from start, to destroy the object m_GO refers to.
 */
#include "behaviours/DestroyGO.h"

#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void DestroyGO::start() { scene().destroy(*m_GO); }

GLOAM_COMPONENT_BEGIN(DestroyGO)
    t.field("m_GO", &DestroyGO::m_GO);
GLOAM_COMPONENT_END

}  // namespace gloam
