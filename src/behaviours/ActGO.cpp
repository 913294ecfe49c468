/*
 * Switches the object in m_GO active once, from this component's start.
 */
#include "behaviours/ActGO.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void ActGO::start() { m_GO->setActive(true); }

GLOAM_COMPONENT_BEGIN(ActGO)
    t.field("m_GO", &ActGO::m_GO);
GLOAM_COMPONENT_END

}  // namespace gloam
