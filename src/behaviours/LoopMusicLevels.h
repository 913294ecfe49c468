#pragma once
// A level's music chain: the first music plays once (its looping is switched off before the
// first frame), and once it is not playing the second music is enabled, to play and loop
// as its own settings say.

#include "platform/core/Component.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class LoopMusicLevels : public Component {
    GLOAM_COMPONENT(LoopMusicLevels)
public:
    Ref<SoundEmitter> m_loopMusic1;
    Ref<SoundEmitter> m_loopMusic2;

    void start() override;
    void update() override;

private:
    MissingOnce m_missing;
};

}  // namespace gloam
