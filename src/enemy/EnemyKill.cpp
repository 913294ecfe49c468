// The catch: a monster that sees or follows the player catches it within killDistance.

#include "enemy/Enemy.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/navigation/NavAgent.h"
#include "player/PlayerController.h"

namespace gloam {

// Every qualifying tick catches again, log line included; only the first marks the sighting's catch. The
// player keeps that it was caught, so that resuming from a pause does not free it.
void Enemy::KillPlayer() {
    PlayerController& target = *player;
    if (target.lockedByDying) return;
    if (!(glm::distance(transform().position(), target.transform().position()) <= killDistance)) return;
    agent->setEnabled(false);
    target.locked = true;
    target.markCaught();
    m_deathGO->setActive(true);
    m_myPlayer->setActive(false);
    if (!m_sighting.caught) {
        m_sighting.caught = true;
        m_sighting.caughtAt = static_cast<float>(runtime().time().time);
        m_sighting.caughtFrame = runtime().time().frameCount;
    }
    log::line("YOUDIEEEEEEEEE");
}

}  // namespace gloam
