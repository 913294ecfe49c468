#include "enemy/MoveEnemyFinal.h"

#include "enemy/Enemy.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void MoveEnemyFinal::start() { MoveralEnemigo(); }

// Deactivating the monster first ends its pending routines (waypoint waits, an earlier
// final run's repetition) before the final run begins.
void MoveEnemyFinal::MoveralEnemigo() {
    m_enemy->setActive(false);
    Actuar();
    m_script->Final();
}

void MoveEnemyFinal::Actuar() {
    SceneObject& monster = *m_enemy;
    monster.transform().setPosition(targetPosition);
    monster.transform().setRotation(targetRotation);
    monster.setActive(true);
}

GLOAM_COMPONENT_BEGIN(MoveEnemyFinal)
    t.field("m_script", &MoveEnemyFinal::m_script);
    t.field("m_enemy", &MoveEnemyFinal::m_enemy);
    t.field("targetPosition", &MoveEnemyFinal::targetPosition);
    t.field("targetRotation", &MoveEnemyFinal::targetRotation);
    t.op("MoveralEnemigo", &MoveEnemyFinal::MoveralEnemigo);
    t.op("Actuar", &MoveEnemyFinal::Actuar);
GLOAM_COMPONENT_END

}  // namespace gloam
