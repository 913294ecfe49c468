/*
 * Switches the scene over to the death display in a single pass when the component starts; the
 * steps object is destroyed, whereas the others are only switched on or off.
 */
#include "enemy/DeathMonster1.h"

#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// Needs all five references set, because each is used directly.
void DeathMonster1::start() {
    m_myAgent->setEnabled(false);
    m_myMonsterFollow->setActive(false);
    m_myPostPros->setActive(true);
    m_myClockSound->setActive(false);
    scene().destroy(*m_myMonsterSteps);
}

GLOAM_COMPONENT_BEGIN(DeathMonster1)
    t.field("m_myMonsterFollow", &DeathMonster1::m_myMonsterFollow);
    t.field("m_myAgent", &DeathMonster1::m_myAgent);
    t.field("m_myPostPros", &DeathMonster1::m_myPostPros);
    t.field("m_myMonsterSteps", &DeathMonster1::m_myMonsterSteps);
    t.field("m_myClockSound", &DeathMonster1::m_myClockSound);
GLOAM_COMPONENT_END

}  // namespace gloam
