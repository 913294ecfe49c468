#pragma once
// A fall to death: the player entering its trigger volume (or a call of DeathTime) shows the
// red overlay, and 1.5 seconds of game time later the scene "Level1" is loaded fresh. Each
// entry or call starts its own routine; the first load replaces the scene and ends the rest.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Collider;
class SoundEmitter;

class DeathFall : public Component {
    GLOAM_COMPONENT(DeathFall)
public:
    static constexpr float kFallTime = 1.5f;
    static constexpr const char* kRestartScene = "Level1";

    Ref<SoundEmitter> m_audioPlayer;
    Ref<SceneObject> m_redDeath;

    void onTriggerEnter(Collider& other) override;

    void DeathTime();
    Routine Death();

private:
    Routine Fall(bool byPlayer);
};

}  // namespace gloam
