/*
 * Does its whole job in one start call, working through scene references whose names are
 * registered at the end, and keeps no state of its own afterwards.
 */
#include "enemy/StopAllSoundsDeath.h"

#include "behaviours/LoopMusicLevels.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// A disabled emitter falls silent; the music chain is disabled too, or it would start its
// second track again on its next tick.
void StopAllSoundsDeath::start() {
    m_audioRunMonster->setEnabled(false);
    m_myMusic1->setEnabled(false);
    m_myMusic2->setEnabled(false);
    m_myMusic3->setEnabled(false);
    m_myMusic4->setEnabled(false);
    m_clockSound->setEnabled(false);
    m_myScriptLoop->setEnabled(false);
    // These two are sound emitters as well, so what falls silent here is a sound; the lighting of
    // the scene stays as it is.
    m_light->setEnabled(false);
    m_light2->setEnabled(false);
    // Destroyed, where the others are only disabled, so enabling an emitter again later cannot
    // bring these steps back.
    scene().destroy(*ENDSteps);
}

GLOAM_COMPONENT_BEGIN(StopAllSoundsDeath)
    t.field("m_audioRunMonster", &StopAllSoundsDeath::m_audioRunMonster);
    t.field("m_myMusic1", &StopAllSoundsDeath::m_myMusic1);
    t.field("m_myMusic2", &StopAllSoundsDeath::m_myMusic2);
    t.field("m_myMusic3", &StopAllSoundsDeath::m_myMusic3);
    t.field("m_myMusic4", &StopAllSoundsDeath::m_myMusic4);
    t.field("m_clockSound", &StopAllSoundsDeath::m_clockSound);
    t.field("m_light", &StopAllSoundsDeath::m_light);
    t.field("m_light2", &StopAllSoundsDeath::m_light2);
    t.field("m_myScriptLoop", &StopAllSoundsDeath::m_myScriptLoop);
    t.field("ENDSteps", &StopAllSoundsDeath::ENDSteps);
GLOAM_COMPONENT_END

}  // namespace gloam
