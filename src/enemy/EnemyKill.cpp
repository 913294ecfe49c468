// The catch: a monster that sees or follows the player catches it within killDistance.

#include "enemy/Enemy.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavAgent.h"
#include "player/PlayerController.h"

namespace gloam {

// Nothing records a catch: every qualifying tick catches again, log line included.
void Enemy::KillPlayer() {
    PlayerController& target = *player;
    if (target.lockedByDying) return;
    if (!(glm::distance(transform().position(), target.transform().position()) <= killDistance)) return;
    agent->setEnabled(false);
    target.locked = true;
    m_deathGO->setActive(true);
    m_myPlayer->setActive(false);
    log::line("YOUDIEEEEEEEEE");
}

}  // namespace gloam
