#include "enemy/DeathFall.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

// Every entry starts a routine; only one for the player does anything.
void DeathFall::onTriggerEnter(Collider& other) { startRoutine(Fall(other.compareTag("Player"))); }

Routine DeathFall::Fall(bool byPlayer) {
    if (!byPlayer) co_return;
    m_audioPlayer->setEnabled(false);
    m_redDeath->setActive(true);
    co_await wait(kFallTime);
    runtime().scenes().loadScene(kRestartScene);
}

void DeathFall::DeathTime() { startRoutine(Death()); }

// The player's sound is left as it is here.
Routine DeathFall::Death() {
    m_redDeath->setActive(true);
    co_await wait(kFallTime);
    runtime().scenes().loadScene(kRestartScene);
}

GLOAM_COMPONENT_BEGIN(DeathFall)
    t.field("m_audioPlayer", &DeathFall::m_audioPlayer);
    t.field("m_redDeath", &DeathFall::m_redDeath);
    t.op("DeathTime", &DeathFall::DeathTime);
GLOAM_COMPONENT_END

}  // namespace gloam
