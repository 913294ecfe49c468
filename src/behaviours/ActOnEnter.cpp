/*
 * Each trigger entry by a collider tagged Player sets m_GO active; nothing here deactivates it
 * again.
 */
#include "behaviours/ActOnEnter.h"

#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void ActOnEnter::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    m_GO->setActive(true);
}

GLOAM_COMPONENT_BEGIN(ActOnEnter)
    t.field("m_GO", &ActOnEnter::m_GO);
GLOAM_COMPONENT_END

}  // namespace gloam
