// The monster's sight test and its chase, follow and search.

#include "enemy/Enemy.h"

#include "platform/animation/StateAnimator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace gloam {

// One three-dimensional angle between the head's forward axis and the direction to the
// player, tested against the band enemyFOV.x ..= enemyFOV.y (degrees).
bool Enemy::PlayerFOV() {
    const Vec3 a = playerPosition() - head->position();
    const Vec3 f = head->forward();
    const float root = std::sqrt(glm::dot(a, a) * glm::dot(f, f));
    // Written this way round so that a position that is not a number gives no angle at all.
    const float angle = root < 1e-15f ? 0.0f : std::acos(std::clamp(glm::dot(a, f) / root, -1.0f, 1.0f)) * 57.29578f;
    return enemyFOV.x <= angle && angle <= enemyFOV.y;
}

// Line of sight from the monster's own origin (not its head): the first thing on
// searchLayers along the ray toward the player must be the player, within seeDistance.
// Beyond seeDistance the answer is no whatever the ray would find, so no ray is cast; and
// the ray reaches only as far as the farthest point of the player's colliders: whatever it
// would meet beyond comes after every point of the player, so it cannot change the answer.
bool Enemy::PlayerRaycast() {
    PhysicsWorld* physics = PhysicsWorld::of(scene());
    if (!physics) return false;
    const Vec3 origin = transform().position();
    const Vec3 target = playerPosition();
    const Vec3 direction = target - origin;
    // A player standing exactly on the monster's origin gives no direction to cast along.
    if (glm::dot(direction, direction) == 0.0f) return false;
    if (!(glm::distance(origin, target) <= seeDistance)) return false;
    SceneObject& body = player->sceneObject();
    Vec3 lo, hi;
    if (!physics->colliderBounds(body, lo, hi)) return false;  // nothing of the player to hit
    const float reach = glm::length(glm::max(glm::abs(lo - origin), glm::abs(hi - origin))) + kSightSlack;
    RaycastHit hit;
    if (!physics->raycast(origin, direction, reach, searchLayers, hit)) return false;
    return hit.object == &body;
}

void Enemy::SearchPlayer() {
    const float dt = runtime().time().deltaTime;
    if (PlayerFOV() && PlayerRaycast()) {
        if (interactPointTaken()) releaseInteractPoint();
        // Runs on every tick with the player in sight: it rewrites the gait and clears the
        // search, which the lines below set again.
        ResetPatrol();
        seePlayer = true;
        searchPlayer = true;
        lastSawPoint = playerPosition();
        m_currentSearchTime = patrolTime;
        m_currentFollowTime = lostTime;
    } else if (!alwaysSeePlayer) {
        m_currentFollowTime -= 2.0f * dt;
        if (m_currentFollowTime <= 0) {
            seePlayer = false;
            MonsterTrans->setBool("Visible", false);
            BreathMonster->setActive(false);
        }
    }

    if (seePlayer) {
        EnemySetDestination(playerPosition());
        MonsterTrans->setBool("Visible", true);
        BreathMonster->setActive(true);
        return;
    }
    if (!searchPlayer) return;
    if (!noPoint(lastSawPoint)) {
        EnemySetDestination(lastSawPoint);
        if (glm::distance(transform().position(), lastSawPoint) > kSearchReach) return;
        m_currentSearchTime -= 2.0f * dt;
        if (m_currentSearchTime > 0) return;
    }
    ResetPatrol();
    MonsterTrans->setBool("Visible", false);
    BreathMonster->setActive(false);
}

}  // namespace gloam
