/*
 * Compares the stored power count with a target and, on a match, releases the ending. start clears
 * the count and VerifyPower reads it afresh, so this class and LeversPower are linked only through
 * the kLevel1Power key in the settings store.
 */
#include "powerlevel/LeverVerifer.h"

#include "enemy/MoveEnemyFinal.h"
#include "game/Prefs.h"
#include "interaction/AutomaticDoor.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

void LeverVerifer::start() { runtime().settings().deleteKey(kLevel1Power); }

void LeverVerifer::VerifyPower() {
    // A missing key reads as 0, so a check straight after start returns here.
    if (runtime().settings().getInt(kLevel1Power, 0) != cuatro) return;
    ScriptDoor->Unlock();
    // The final run starts from its own first frame; enabling it again does nothing more.
    m_script->setEnabled(true);
    // The two routines wait side by side, so both sound steps come 0.5 s after the check; the
    // delays do not add up to 1 s.
    startRoutine(SoundDoor());
    startRoutine(FinalSound());
}

Routine LeverVerifer::SoundDoor() {
    co_await wait(kSoundDelay);
    m_door->play();
}

Routine LeverVerifer::FinalSound() {
    co_await wait(kSoundDelay);
    m_SoundFinal1->setActive(true);
    m_SoundFinal2->setActive(true);
}

GLOAM_COMPONENT_BEGIN(LeverVerifer)
    t.field("m_script", &LeverVerifer::m_script);
    t.state("cuatro", &LeverVerifer::cuatro);
    t.field("ScriptDoor", &LeverVerifer::ScriptDoor);
    t.field("m_door", &LeverVerifer::m_door);
    t.field("m_SoundFinal1", &LeverVerifer::m_SoundFinal1);
    t.field("m_SoundFinal2", &LeverVerifer::m_SoundFinal2);
    t.op("VerifyPower", &LeverVerifer::VerifyPower);
GLOAM_COMPONENT_END

}  // namespace gloam
