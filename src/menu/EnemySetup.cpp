/*
 * Lists the fields of a monster group by name, so that MainMenu's list can be filled from scene
 * data; a stored lock key later overwrites m_lockState.
 */
#include "menu/EnemySetup.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void EnemySetup::describe(RecordBuilder<EnemySetup>& r) {
    r.field("name", &EnemySetup::name)
        .field("m_enemyModeId", &EnemySetup::m_enemyModeId)
        .field("m_description", &EnemySetup::m_description)
        .field("m_enemyShowGameobject", &EnemySetup::m_enemyShowGameobject)
        .field("m_lockByDefault", &EnemySetup::m_lockByDefault)
        .field("m_lockState", &EnemySetup::m_lockState)
        .field("m_price", &EnemySetup::m_price);
}

}  // namespace gloam
