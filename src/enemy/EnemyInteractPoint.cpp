#include "enemy/EnemyInteractPoint.h"

#include "enemy/Enemy.h"
#include "platform/animation/StateAnimator.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// The monster has reached and faced the start point (Enemy::SearchInteractPoints set
// m_enemyAI): it stands exactly there, agent off, while the two timers run.
void EnemyInteractPoint::EnemyStartAction() {
    Enemy& monster = *m_enemyAI;
    monster.agent->setEnabled(false);
    monster.animator->setInt("ActionId", m_enemyAnimatorActionId);
    m_used = true;
    EnemyStartEvent.invoke();
    const Transform& start = *m_enemyStartActionPoint;
    monster.transform().setPosition(start.position());
    monster.transform().setRotation(start.rotation());
    // Both count from this moment, independently: a middle later than the end still comes.
    startRoutine(WaitForMidleEvent());
    startRoutine(WaitForEndEvent());
}

Routine EnemyInteractPoint::WaitForMidleEvent() {
    co_await wait(m_waitTimeToMidleEvent);
    EnemyMidleAction();
}

Routine EnemyInteractPoint::WaitForEndEvent() {
    co_await wait(m_waitTimeToEndEvent);
    EnemyEndAction();
}

void EnemyInteractPoint::EnemyMidleAction() {
    if (SceneObject* prop = handProp()) prop->setActive(true);
    EnemyMidleEvent.invoke();
}

void EnemyInteractPoint::EnemyEndAction() {
    if (SceneObject* prop = handProp()) prop->setActive(false);
    Enemy& monster = *m_enemyAI;
    monster.m_interactPoint = nullptr;
    monster.agent->setEnabled(true);
    monster.animator->setInt("ActionId", 0);
    monster.m_enemyUsingPoint = false;
    monster.ResetPatrol();
    EnemyEndEvent.invoke();
    if (!m_usingOnceTime) m_used = false;
}

// The monster saw the player or was called during the action.
void EnemyInteractPoint::BreakAction() {
    stopAllRoutines();
    if (SceneObject* prop = handProp()) prop->setActive(false);
    Enemy& monster = *m_enemyAI;
    monster.agent->setEnabled(true);
    monster.m_interactPoint = nullptr;
    monster.animator->setInt("ActionId", 0);
    monster.m_enemyUsingPoint = false;
    monster.ResetPatrol();
    if (!m_usingOnceTime) m_used = false;
}

SceneObject* EnemyInteractPoint::handProp() {
    if (m_enemyHandItemId == -1) return nullptr;
    const Enemy& monster = *m_enemyAI;
    const auto& props = monster.m_enemyHandsObjects;
    SceneObject* prop = m_enemyHandItemId >= 0 && m_enemyHandItemId < static_cast<int>(props.size())
                            ? props[static_cast<size_t>(m_enemyHandItemId)].get()
                            : nullptr;
    // A prop the monster does not have is left out; the action itself goes on, so the
    // monster gets its agent back at the end.
    if (!prop && !m_reportedBadHandItem)
        log::warn("enemy", "EnemyInteractPoint on '{}': m_enemyHandItemId {} names no prop of '{}' ({} in m_enemyHandsObjects)",
                  sceneObject().path(), m_enemyHandItemId, monster.sceneObject().path(), props.size());
    m_reportedBadHandItem = m_reportedBadHandItem || !prop;
    return prop;
}

GLOAM_COMPONENT_BEGIN(EnemyInteractPoint)
    t.state("m_enemyAI", &EnemyInteractPoint::m_enemyAI);
    t.field("m_enemyHandItemId", &EnemyInteractPoint::m_enemyHandItemId);
    t.field("m_enemyAnimatorActionId", &EnemyInteractPoint::m_enemyAnimatorActionId);
    t.field("m_enemyStartActionPoint", &EnemyInteractPoint::m_enemyStartActionPoint);
    t.field("m_usingOnceTime", &EnemyInteractPoint::m_usingOnceTime);
    t.state("m_used", &EnemyInteractPoint::m_used);
    t.state("m_alreadyUsed", &EnemyInteractPoint::m_alreadyUsed);
    t.field("m_useIfSearch", &EnemyInteractPoint::m_useIfSearch);
    t.field("m_waitTimeToEndEvent", &EnemyInteractPoint::m_waitTimeToEndEvent);
    t.field("m_waitTimeToMidleEvent", &EnemyInteractPoint::m_waitTimeToMidleEvent);
    t.field("EnemyStartEvent", &EnemyInteractPoint::EnemyStartEvent);
    t.field("EnemyMidleEvent", &EnemyInteractPoint::EnemyMidleEvent);
    t.field("EnemyEndEvent", &EnemyInteractPoint::EnemyEndEvent);
GLOAM_COMPONENT_END

}  // namespace gloam
