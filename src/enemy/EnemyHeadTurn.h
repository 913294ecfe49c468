#pragma once
// Turns the monster's head toward the player while it sees or follows the player, on top of
// whatever its animator plays: the neck takes a share of the turn and the skull the rest, up
// to `m_maxTurn` degrees from where the animation points it, easing in and out over
// `m_turnTime`. Once the player is held (caught, or the game over) it lets go, so the
// catch's own animation has the head. Sits on the monster after its animators, so it turns
// the pose they have just set.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Enemy;
class PlayerController;

class EnemyHeadTurn : public Component {
    GLOAM_COMPONENT(EnemyHeadTurn)
public:
    Ref<Transform> m_neck;
    Ref<Transform> m_skull;
    float m_maxTurn = 70.0f;
    float m_turnTime = 0.4f;
    float m_neckShare = 0.35f;
    float m_eyeHeight = 0.6f;  // above the player's position, where the head looks

    void awake() override;
    void update() override;

private:
    // Turns one bone by `share` of the way to facing `target`, on top of its animated pose.
    void turnBone(Transform& bone, int slot, Vec3 target, float share);

    Ref<Enemy> m_enemy;
    Ref<PlayerController> m_player;
    float m_weight = 0;
    // What this component last wrote to each bone and the animated rotation under it, so a
    // frame whose animation left the bone alone does not turn it twice.
    Quat m_written[2] = {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
    Quat m_base[2] = {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
    bool m_touched[2] = {false, false};
};

}  // namespace gloam
