/*
 * Turns the monster's neck and skull toward the player on top of the animated pose while it sees
 * them. update moves a weight between 0 and 1, then passes each bone to turnBone, which remembers
 * the rotation it started from and the one it wrote. That memory keeps its own turn from being
 * added again on the next frame, and lets update restore the pose when the weight is back at 0.
 */
#include "enemy/EnemyHeadTurn.h"

#include "enemy/Enemy.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "player/PlayerController.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace gloam {

// Looks for Enemy on its own object, so this component has to sit beside it.
void EnemyHeadTurn::awake() {
    m_enemy = sceneObject().getComponent<Enemy>();
    m_player = scene().findFirst<PlayerController>();
}

void EnemyHeadTurn::update() {
    const Enemy* enemy = m_enemy.get();
    const PlayerController* player = m_player.get();
    // A held player (caught, or the game over) is no longer watched: the catch has the head.
    const bool looking = enemy && player && enemy->seePlayer && !player->locked && !player->lockedByDying;
    const float dt = runtime().time().deltaTime;
    // The weight crosses its full range in m_turnTime: with 0.5 s and a frame of 0.1 s it moves
    // 0.2 a frame. A time of zero or less switches at once.
    const float step = m_turnTime > 0 ? dt / m_turnTime : 1.0f;
    m_weight = std::clamp(m_weight + (looking ? step : -step), 0.0f, 1.0f);
    Transform* bones[2] = {m_neck.get(), m_skull.get()};
    if (m_weight <= 0) {
        // Let go: the animation's own rotation goes back where it was.
        for (int i = 0; i < 2; ++i)
            if (bones[i] && m_touched[i] && bones[i]->localRotation() == m_written[i]) bones[i]->setLocalRotation(m_base[i]);
        // Cleared for both bones, even one not restored because something else has rotated it, so
        // the next look takes a fresh base.
        m_touched[0] = m_touched[1] = false;
        return;
    }
    if (!player) return;
    const Vec3 target = player->transform().position() + Vec3(0, m_eyeHeight, 0);
    const float neckShare = std::clamp(m_neckShare, 0.0f, 1.0f);
    // The neck goes first, so that a skull below it in the hierarchy is aimed from where the
    // neck's turn has left it.
    if (bones[0]) turnBone(*bones[0], 0, target, neckShare * m_weight);
    if (bones[1]) turnBone(*bones[1], 1, target, m_weight);
}

void EnemyHeadTurn::turnBone(Transform& bone, int slot, Vec3 target, float share) {
    const Quat current = bone.localRotation();
    // A rotation equal to the last one written means nothing has posed the bone since, so the old
    // base still holds; any other value is a new pose and becomes the base.
    const Quat base = m_touched[slot] && current == m_written[slot] ? m_base[slot] : current;
    m_base[slot] = base;
    bone.setLocalRotation(base);
    const Quat parentWorld = bone.parent() ? bone.parent()->rotation() : Quat(1, 0, 0, 0);
    const Vec3 toTarget = target - bone.position();
    Quat turned = base;
    // A target within about a millimetre of the bone gives no usable direction, so the base pose
    // stays.
    if (glm::dot(toTarget, toTarget) > 1e-6f) {
        // Both directions are taken in the parent's space, the space of the local rotation; the
        // bone's facing is its +Z axis.
        const Vec3 want = glm::normalize(glm::inverse(parentWorld) * toTarget);
        const Vec3 facing = glm::normalize(base * Vec3(0, 0, 1));
        Quat swing = glm::rotation(facing, want);
        const float angle = glm::angle(swing);
        const float limit = glm::radians(std::max(m_maxTurn, 0.0f));
        // A swing this small has no dependable axis, and the finite test turns away a NaN angle.
        if (std::isfinite(angle) && angle > 1e-5f) {
            // The limit applies before the share: an 80 degree swing with a limit of 60 and a
            // share of 0.5 turns 30 degrees, not 40.
            const float allowed = std::min(angle, limit) * share;
            swing = glm::angleAxis(allowed, glm::axis(swing));
            turned = swing * base;
        }
    }
    bone.setLocalRotation(turned);
    // As the transform keeps it (normalised), so the next frame's comparison holds.
    m_written[slot] = bone.localRotation();
    m_touched[slot] = true;
}

GLOAM_COMPONENT_BEGIN(EnemyHeadTurn)
    t.field("m_neck", &EnemyHeadTurn::m_neck);
    t.field("m_skull", &EnemyHeadTurn::m_skull);
    t.field("m_maxTurn", &EnemyHeadTurn::m_maxTurn);
    t.field("m_turnTime", &EnemyHeadTurn::m_turnTime);
    t.field("m_neckShare", &EnemyHeadTurn::m_neckShare);
    t.field("m_eyeHeight", &EnemyHeadTurn::m_eyeHeight);
    // Of the run-time values only the weight is registered; the base and written rotations are
    // not.
    t.state("m_weight", &EnemyHeadTurn::m_weight);
GLOAM_COMPONENT_END

}  // namespace gloam
