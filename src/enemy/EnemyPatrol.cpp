// The monster's patrol between random waypoints, and the final run.

#include "enemy/Enemy.h"

#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavigationWorld.h"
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
        int a = runtime().random().range(1, count);
        if (m_patrolGivenUp != -1) a = wayPointAwayFromStall(a, count);
        m_patrolGivenUp = -1;
        Transform& point = *wayPoints[a];
        EnemySetDestination(point.position());
        wpID = a;
        m_patrolAnchor = transform().position();
        m_patrolStalled = 0;
        // The shared hierarchy changes order; this monster's own copy does not.
        point.setAsFirstSibling();
    }
    if (wpID != -1 && glm::distance(transform().position(), wayPoints[wpID]->position()) <= agent->stoppingDistance) {
        EnemySetDestination(transform().position());
        // One wait per arrival: a new one on every tick at the waypoint would restart the
        // idle call each frame and, while paused, pile up without end. A wait that has
        // ended or was stopped (a new waypoint, the object switched off) leaves room for one.
        if (!scene().routines().isRunning(m_patrolWait)) m_patrolWait = startRoutine(WaitPatrolTime());
    } else if (wpID != -1) {
        giveUpStalledWayPoint();
    }
}

// Measured by where the monster stands, not by the way left: a door that shuts makes the
// way longer while the monster walks on.
void Enemy::giveUpStalledWayPoint() {
    const Vec3 at = transform().position();
    if (glm::distance(at, m_patrolAnchor) > kPatrolProgress) {
        m_patrolAnchor = at;
        m_patrolStalled = 0;
        return;
    }
    if ((m_patrolStalled += runtime().time().deltaTime) < kPatrolStallSeconds) return;
    m_patrolGivenUp = wpID;
    const Vec3 pressing(agent->velocity().x, 0.0f, agent->velocity().z);
    m_patrolBlocked = glm::length(pressing) > kPatrolPressing ? glm::normalize(pressing) : Vec3(0.0f);
    ResetPatrol();
}

// After a waypoint given up, the next one is not that one, and, when another monster or a
// narrow place held it, not one whose way starts where it pressed in vain: two monsters that
// meet head-on in a doorway would otherwise often both choose on through the other.
int Enemy::wayPointAwayFromStall(int first, int count) {
    auto next = [&](int a) { return a + 1 < count ? a + 1 : 1; };
    const int fallback = first == m_patrolGivenUp ? next(first) : first;
    const NavigationWorld* nav = NavigationWorld::of(scene());
    if (!nav || m_patrolBlocked == Vec3(0.0f)) return fallback;
    const Vec3 at = transform().position();
    int a = first;
    for (int tries = 0; tries < count; ++tries, a = next(a)) {
        if (a == m_patrolGivenUp) continue;
        if (nav->findPath(at, wayPoints[a]->position(), m_patrolCorners) == NavPathStatus::Invalid) continue;
        // The first corner a little way off says where the way starts.
        for (const Vec3& c : m_patrolCorners) {
            const Vec3 way(c.x - at.x, 0.0f, c.z - at.z);
            if (glm::length(way) < kPatrolProgress) continue;
            if (glm::dot(glm::normalize(way), m_patrolBlocked) < kSameWay) return a;
            break;
        }
    }
    return fallback;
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
