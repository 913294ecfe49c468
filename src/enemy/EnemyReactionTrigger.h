#pragma once
// A reaction volume: while a monster is inside its trigger volume, props of the level play a
// reaction clip and a sound plays; when none is, the props fade back to their idle clip and
// the sound pauses. The volume keeps one flag, not a count: any monster leaving clears it,
// and the next enter or stay report of a monster still inside sets it again.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class ClipAnimator;
class SoundClip;
class SoundEmitter;

class EnemyReactionTrigger : public Component {
    GLOAM_COMPONENT(EnemyReactionTrigger)
public:
    std::vector<Ref<ClipAnimator>> m_reactor;
    std::string m_idleAnimationName;
    std::string m_reactionAnimationName;
    SoundClip* m_reactionSound = nullptr;
    Ref<SoundEmitter> m_AS;
    float m_animationFade = 0;

    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void update() override;

    bool enemyHere() const { return m_enemyHere; }
    int reactionState() const { return state; }

private:
    bool m_enemyHere = false;
    int state = 0;  // 0 idle, 1 reacting
};

}  // namespace gloam
