/*
 * Disables the animator in m_animator when a collider tagged Player enters; nothing here enables
 * it again, so later entries change nothing.
 */
#include "behaviours/StopAnimOnEnter.h"

#include "platform/animation/StateAnimator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void StopAnimOnEnter::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    m_animator->setEnabled(false);
}

GLOAM_COMPONENT_BEGIN(StopAnimOnEnter)
    t.field("m_animator", &StopAnimOnEnter::m_animator);
GLOAM_COMPONENT_END

}  // namespace gloam
