#pragma once
// Part of a death presentation: when its object first becomes active it silences the
// monster's run, the level's music, the clock and two lights by disabling their emitters,
// stops the music chain, and removes the final run's steps sound object.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class LoopMusicLevels;
class SoundEmitter;

class StopAllSoundsDeath : public Component {
    GLOAM_COMPONENT(StopAllSoundsDeath)
public:
    Ref<SoundEmitter> m_audioRunMonster;
    Ref<SoundEmitter> m_myMusic1;
    Ref<SoundEmitter> m_myMusic2;
    Ref<SoundEmitter> m_myMusic3;
    Ref<SoundEmitter> m_myMusic4;
    Ref<SoundEmitter> m_clockSound;
    Ref<SoundEmitter> m_light;
    Ref<SoundEmitter> m_light2;
    Ref<LoopMusicLevels> m_myScriptLoop;
    Ref<SceneObject> ENDSteps;

    void start() override;
};

}  // namespace gloam
