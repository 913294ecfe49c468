#pragma once
// The menu music begins once the splash sound is not playing: the music's emitter, which
// the scene leaves disabled, is enabled and plays as its own settings say.

#include "platform/core/Component.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class MusicLoopMenu : public Component {
    GLOAM_COMPONENT(MusicLoopMenu)
public:
    Ref<SoundEmitter> SplashSound;
    Ref<SoundEmitter> MainMenuMusic;

    void update() override;

private:
    MissingOnce m_missing;
};

}  // namespace gloam
