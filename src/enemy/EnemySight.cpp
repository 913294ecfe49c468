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

void Enemy::recordSighting() {
    const PlayerController& target = *player;
    const SceneObject& body = target.sceneObject();
    const Vec3 at = playerPosition();
    // The light is weighed inside the body, between its origin and its eyes, and only
    // what blocks sight blocks light; the player's own colliders do not.
    const Transform* camera = target.cameraTransform.get();
    const Vec3 eyes = camera ? camera->position() : at;
    const LayerMask blockers{searchLayers.bits & ~LayerMask::of(body.layer()).bits};
    m_sighting = ChaseSighting{};
    m_sighting.seen = true;
    m_sighting.distance = glm::distance(transform().position(), at);
    m_sighting.gait = gaitOf(target);
    m_sighting.lamplight = lamplightAt(scene(), (at + eyes) * 0.5f, body, blockers, m_lightsInReach);
    m_sighting.light = lightOnPlayer(m_sighting.lamplight, carriesLitLight(body, m_lightsInReach));
    m_sighting.seenAt = static_cast<float>(runtime().time().time);
}

void Enemy::SearchPlayer() {
    const float dt = runtime().time().deltaTime;
    if (PlayerFOV() && PlayerRaycast()) {
        if (interactPointTaken()) releaseInteractPoint();
        // Runs on every tick with the player in sight: it rewrites the gait and clears the
        // search, which the lines below set again.
        ResetPatrol();
        // A chase starts here; losing sight and seeing again while following is the same chase.
        if (!seePlayer) recordSighting();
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
