/*
 * Plays a reaction on a set of animators and one sound emitter while something tagged "Enemy" is
 * in the trigger. The trigger callbacks only record presence; update compares that flag with the
 * current state and acts when the two differ, so fades and sound start once per change, not on
 * every tick.
 */
#include "enemy/EnemyReactionTrigger.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void EnemyReactionTrigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("Enemy")) m_enemyHere = true;
}

void EnemyReactionTrigger::onTriggerStay(Collider& other) {
    if (other.compareTag("Enemy")) m_enemyHere = true;
}

// With two monsters inside, one leaving clears the flag. If a stay report for the other arrives
// before the next update, the reaction runs on unbroken; otherwise it fades to idle and starts
// over.
void EnemyReactionTrigger::onTriggerExit(Collider& other) {
    if (other.compareTag("Enemy")) m_enemyHere = false;
}

void EnemyReactionTrigger::update() {
    if (!m_enemyHere && state == 1) {
        state = 0;
        for (const Ref<ClipAnimator>& reactor : m_reactor) reactor->crossFade(m_idleAnimationName, m_animationFade);
        m_AS->pause();
    } else if (m_enemyHere && state == 0) {
        state = 1;
        for (const Ref<ClipAnimator>& reactor : m_reactor) reactor->crossFade(m_reactionAnimationName, m_animationFade);
        // Assigned at every start, so a changed m_reactionSound is picked up by the next reaction.
        m_AS->setClip(m_reactionSound);
        m_AS->play();
    }
}

GLOAM_COMPONENT_BEGIN(EnemyReactionTrigger)
    t.field("m_reactor", &EnemyReactionTrigger::m_reactor);
    t.field("m_idleAnimationName", &EnemyReactionTrigger::m_idleAnimationName);
    t.field("m_reactionAnimationName", &EnemyReactionTrigger::m_reactionAnimationName);
    t.field("m_reactionSound", &EnemyReactionTrigger::m_reactionSound);
    t.field("m_AS", &EnemyReactionTrigger::m_AS);
    t.field("m_animationFade", &EnemyReactionTrigger::m_animationFade);
    t.state("m_enemyHere", &EnemyReactionTrigger::m_enemyHere);
    t.state("state", &EnemyReactionTrigger::state);
GLOAM_COMPONENT_END

}  // namespace gloam
