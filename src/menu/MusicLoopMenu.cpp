/*
 * Polls the splash emitter on each update and enables the music emitter while the splash is
 * silent.
 */
#include "menu/MusicLoopMenu.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void MusicLoopMenu::update() {
    SoundEmitter* splash = m_missing.get(SplashSound, *this, "update");
    // An unresolved splash reference counts as not ready, so the music stays as it is.
    if (!splash || splash->isPlaying()) return;
    if (SoundEmitter* music = m_missing.get(MainMenuMusic, *this, "update")) music->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(MusicLoopMenu)
    t.field("SplashSound", &MusicLoopMenu::SplashSound);
    t.field("MainMenuMusic", &MusicLoopMenu::MainMenuMusic);
GLOAM_COMPONENT_END

}  // namespace gloam
