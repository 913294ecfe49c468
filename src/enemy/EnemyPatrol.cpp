// The monster's patrol between random waypoints, and the final run.

#include "enemy/Enemy.h"

#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "player/PlayerController.h"

namespace gloam {

void Enemy::PatrolWayPoints() {
    if (!seePlayer && !searchPlayer && wpID == -1) {
        // Index 0 is never chosen, so a patrol needs at least two waypoints.
        const int count = static_cast<int>(wayPoints.size());
        if (count < 2) {
            if (!m_reportedFewWayPoints)
                log::warn("enemy", "Enemy on '{}': {} waypoint(s); patrol needs at least two (the first is never visited)",
                          sceneObject().path(), count);
            m_reportedFewWayPoints = true;
            return;
        }
        stopAllRoutines();
        const int a = runtime().random().range(1, count);
        Transform& point = *wayPoints[a];
        EnemySetDestination(point.position());
        wpID = a;
        // The shared hierarchy changes order; this monster's own copy does not.
        point.setAsFirstSibling();
    }
    if (wpID != -1 && glm::distance(transform().position(), wayPoints[wpID]->position()) <= agent->stoppingDistance) {
        EnemySetDestination(transform().position());
        // One wait per arrival: a new one on every tick at the waypoint would restart the
        // idle call each frame and, while paused, pile up without end. A wait that has
        // ended or was stopped (a new waypoint, the object switched off) leaves room for one.
        if (!scene().routines().isRunning(m_patrolWait)) m_patrolWait = startRoutine(WaitPatrolTime());
    }
}

Routine Enemy::WaitPatrolTime() {
    m_monsterRUNSteps->setActive(false);
    m_monsterSoundSteps->setActive(false);
    MonsterAnim->setBool("Idle", true);
    MonsterAnim->setBool("Fury", false);
    MonsterSound1->play();
    MonsterSound1Reverb->play();
    co_await wait(patrolTime);
    ResetPatrol();
}

void Enemy::Final() {
    searchPlayer = true;
    MonsterAnim->setBool("End", true);
    MonsterSteps1->setVolume(0);
    MonsterRun2->setVolume(0);
    m_monsterENDSteps->setActive(true);
    alwaysSeePlayer = true;
    m_navMesh->speed = kFinalSpeed;
    m_navMesh->acceleration = kFinalAcceleration;
    m_player->m_staminaRecoverySpeed = kFinalStaminaRecovery;
    startRoutine(Repeat());
}

Routine Enemy::Repeat() {
    co_await wait(1.0f);
    Final();
}

}  // namespace gloam
