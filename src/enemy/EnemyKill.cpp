// The catch: a monster that sees or follows the player catches it within killDistance.

#include "enemy/Enemy.h"

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerController.h"

namespace gloam {

// Every qualifying tick catches again, log line included; only the first marks the
// sighting's catch. The player keeps that it was caught, so that resuming from a pause does
// not free it.
void Enemy::KillPlayer() {
    PlayerController& target = *player;
    if (target.lockedByDying) return;
    if (!(glm::distance(transform().position(), target.transform().position()) <= killDistance)) return;
    agent->setEnabled(false);
    target.locked = true;
    target.markCaught();
    if (!m_deathGO->activeSelf()) {
        faceCaughtPlayer(target);
        keepCatchViewOutOfWalls();
    }
    m_deathGO->setActive(true);
    m_myPlayer->setActive(false);
    if (!m_sighting.caught) {
        m_sighting.caught = true;
        m_sighting.caughtAt = static_cast<float>(runtime().time().time);
        m_sighting.caughtFrame = runtime().time().frameCount;
    }
    log::line("YOUDIEEEEEEEEE");
}

// A follower catches whichever side the player is on; the monster turns on it (about the
// vertical only), so the catch is seen face on.
void Enemy::faceCaughtPlayer(const PlayerController& target) {
    Vec3 toPlayer = target.transform().position() - transform().position();
    toPlayer.y = 0;
    if (glm::dot(toPlayer, toPlayer) < 1e-6f) return;
    transform().lookAt(transform().position() + toPlayer);
}

// The catch's camera stands in front of the monster where a player's eyes would be; a player
// caught with its back to a wall would put it inside the wall. The presentation, when it is
// the monster's own, moves back towards the monster until the camera is clear. A level's own
// presentation stays where its designer put it.
void Enemy::keepCatchViewOutOfWalls() {
    Transform& view = m_deathGO->transform();
    if (!view.isChildOf(&transform())) return;
    const Transform* camera = view.find("DeathCamera");
    PhysicsWorld* physics = PhysicsWorld::of(scene());
    if (!camera || !physics) return;
    const Vec3 eye = camera->position();
    const Vec3 middle(transform().position().x, eye.y, transform().position().z);
    const float reach = glm::distance(middle, eye);
    if (!(reach > kCatchViewNearest)) return;
    constexpr LayerMask kSolid{(1u << layers::Default) | (1u << layers::Walls) | (1u << layers::Obstacle) |
                               (1u << layers::Props) | (1u << layers::Interact)};
    RaycastHit hit;
    if (!physics->raycast(middle, eye - middle, reach + kCatchViewClearance, kSolid, hit)) return;
    const float clear = std::max(hit.distance - kCatchViewClearance, kCatchViewNearest);
    const float pull = reach - clear;
    if (pull <= 0) return;
    view.setPosition(view.position() - (eye - middle) * (pull / reach));
    log::info("enemy", "{}: the catch's camera moved {:.2f} m back from a wall", sceneObject().name(), pull);
}

}  // namespace gloam
