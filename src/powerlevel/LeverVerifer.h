#pragma once
// The check for full power. Before its first frame it deletes the stored power count, so
// every load of the level starts at power 0. VerifyPower at exactly `cuatro` (4) counted
// throws unlocks the final door, starts the monster's final run and, half a second later,
// plays the door sound and switches on the two final-sound objects. The test is equality:
// a count that went past 4 before a check never opens the door.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class AutomaticDoor;
class MoveEnemyFinal;
class SoundEmitter;

class LeverVerifer : public Component {
    GLOAM_COMPONENT(LeverVerifer)
public:
    static constexpr float kSoundDelay = 0.5f;

    Ref<MoveEnemyFinal> m_script;

private:
    int cuatro = 4;

public:
    Ref<AutomaticDoor> ScriptDoor;
    Ref<SoundEmitter> m_door;
    Ref<SceneObject> m_SoundFinal1;
    Ref<SceneObject> m_SoundFinal2;

    void start() override;

    void VerifyPower();
    Routine SoundDoor();
    Routine FinalSound();
};

}  // namespace gloam
