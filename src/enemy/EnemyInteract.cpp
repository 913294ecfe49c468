// The monster's side of interact points: the swinging search radius, the sweep that finds
// a point, the rules for taking it, the walk there and the alignment before the action,
// and dropping a point when the monster sees the player or is called.

#include "enemy/Enemy.h"

#include "enemy/EnemyInteractPoint.h"
#include "platform/animation/StateAnimator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// Normalised linear interpolation of two rotations, along the shorter way round.
Quat nlerp(Quat from, Quat to, float t) {
    if (glm::dot(from, to) < 0) to = -to;
    const Quat q = from * (1.0f - t) + to * t;
    const float length = glm::length(q);
    return length > 0 ? q / length : to;
}

// The angle between two rotations in degrees; 0 when they are all but equal.
float angleBetween(Quat a, Quat b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 0.99999899f ? 0.0f : 2.0f * std::acos(d) * 57.29578f;
}

}  // namespace

// The interact-point search radius swings between 0 and m_radiusToFindInteractObjects at
// 20 units per second of game time (a little beyond at the turns).
void Enemy::swingFindRadius() {
    const float step = 20.0f * runtime().time().deltaTime;
    if (radDegres == 0) {
        m_findRadius += step;
        if (m_findRadius >= m_radiusToFindInteractObjects) radDegres = 1;
    } else if (radDegres == 1) {
        m_findRadius -= step;
        if (m_findRadius <= 0) radDegres = 0;
    }
}

void Enemy::SearchInteractPoints() {
    EnemyInteractPoint* point = m_interactPoint.get();
    if (!point) {
        findInteractPoint();
        return;
    }
    // Performing: the action runs on the point's own timers.
    if (m_enemyUsingPoint) return;

    const Transform& start = *point->m_enemyStartActionPoint;
    const Vec3 target = start.position();
    EnemySetDestination(target);
    Transform& self = transform();
    if (glm::distance(self.position(), target) > agent->stoppingDistance) return;

    // Within reach: ease onto the start point and round to its direction, then begin once
    // the monster faces it within 5 degrees.
    const float t = std::clamp(1.5f * runtime().time().deltaTime, 0.0f, 1.0f);
    self.setPosition(glm::mix(self.position(), target, t));
    self.setRotation(nlerp(self.rotation(), start.rotation(), t));
    if (angleBetween(self.rotation(), start.rotation()) < 5.0f) {
        point->m_enemyAI = this;
        m_enemyUsingPoint = true;
        point->EnemyStartAction();
    }
}

// A sphere of the current radius swept up the monster's own up axis, against every layer
// that rays do not ignore ("Ignore Raycast"). What the sphere already overlaps where it
// starts (the monster's own collider, the floor it stands on) is not reported, so as the
// radius swings the sweep meets whatever lies around and above the monster within reach.
void Enemy::findInteractPoint() {
    // Just past the lower turn the radius dips below 0: no sphere to sweep this tick.
    if (!(m_findRadius >= 0)) return;
    PhysicsWorld* physics = PhysicsWorld::of(scene());
    if (!physics) return;
    RaycastHit hit;
    if (!physics->sphereCast(transform().position(), m_findRadius, transform().up(), m_radiusToFindInteractObjects,
                             kDefaultRaycastLayers, hit))
        return;
    if (!hit.object->compareTag("Interact")) return;
    EnemyInteractPoint* point = hit.object->getComponent<EnemyInteractPoint>();
    if (!point || point->m_used || point->m_alreadyUsed) return;

    if (searchPlayer) {
        // A search point serves only a search near where the player was last seen, and
        // taking it ends the search.
        if (!point->m_useIfSearch) return;
        if (!(glm::distance(lastSawPoint, point->m_enemyStartActionPoint->position()) <= kSearchPointReach)) return;
        ResetPatrol();
    } else if (point->m_useIfSearch) {
        return;
    }
    point->m_alreadyUsed = true;
    m_interactPoint = point;
}

// The point is dropped (sight, a call): an action under way is broken first, which gives
// the monster its agent back and ends the action on both sides.
void Enemy::releaseInteractPoint() {
    if (m_enemyUsingPoint)
        if (EnemyInteractPoint* point = m_interactPoint.get()) point->BreakAction();
    m_interactPoint = nullptr;
}

// The point of a running action was destroyed: nothing is left to end the action, so the
// monster ends its own side of it rather than stand with its agent off for good.
void Enemy::abandonLostPoint() {
    m_enemyUsingPoint = false;
    agent->setEnabled(true);
    animator->setInt("ActionId", 0);
    ResetPatrol();
}

}  // namespace gloam
