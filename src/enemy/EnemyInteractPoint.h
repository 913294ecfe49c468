#pragma once
// A place where a passing monster stops, turns to a set direction and performs an action:
// its animator plays the action, a prop appears in its hands at the middle, and the level's
// event lists fire at the start, the middle and the end. The object carrying this component
// has the tag "Interact" and a collider that the monster's search sweep hits.
//
// A point goes Free -> Taken (m_alreadyUsed, never cleared: one monster, once per game) ->
// In action (m_used; the monster's agent off) -> Done, by its end timer (EnemyEndEvent
// fires) or by BreakAction (the monster saw the player or was called; no end event, and a
// middle that has not come yet never comes). Finding, taking, walking there and aligning
// are the monster's side (Enemy::SearchInteractPoints).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Enemy;

class EnemyInteractPoint : public Component {
    GLOAM_COMPONENT(EnemyInteractPoint)
public:
    Ref<Enemy> m_enemyAI;  // run-time: the monster performing the action
    int m_enemyHandItemId = -1;
    int m_enemyAnimatorActionId = 0;
    Ref<Transform> m_enemyStartActionPoint;
    bool m_usingOnceTime = false;
    bool m_used = false;         // run-time
    bool m_alreadyUsed = false;  // run-time
    bool m_useIfSearch = false;
    float m_waitTimeToEndEvent = 0;
    float m_waitTimeToMidleEvent = 0;
    EventList EnemyStartEvent;
    EventList EnemyMidleEvent;
    EventList EnemyEndEvent;

    void EnemyStartAction();
    void BreakAction();

private:
    Routine WaitForMidleEvent();
    Routine WaitForEndEvent();
    void EnemyMidleAction();
    void EnemyEndAction();

    // The performing monster's prop for this point, or nullptr for none (-1) and for an
    // index the monster does not have (logged once).
    SceneObject* handProp();
    bool m_reportedBadHandItem = false;
};

}  // namespace gloam
