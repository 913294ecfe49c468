#pragma once
// Enables a sound emitter that the scene leaves disabled, before this component's first
// frame; the emitter then plays as its own settings say.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class PScriptSound1 : public Component {
    GLOAM_COMPONENT(PScriptSound1)
public:
    Ref<SoundEmitter> m_audio;

    void start() override;
};

}  // namespace gloam
