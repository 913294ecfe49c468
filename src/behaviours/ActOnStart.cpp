/*
 * Enables the controller in m_gameControl from start; the reference is registered below as a scene
 * field.
 */
#include "behaviours/ActOnStart.h"

#include "game/GameControll.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void ActOnStart::start() { m_gameControl->setEnabled(true); }

GLOAM_COMPONENT_BEGIN(ActOnStart)
    t.field("m_gameControl", &ActOnStart::m_gameControl);
GLOAM_COMPONENT_END

}  // namespace gloam
