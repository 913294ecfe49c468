#pragma once
// A lever's energy sound, played 0.6 seconds after SoundLever.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class LeverSoundEnergy : public Component {
    GLOAM_COMPONENT(LeverSoundEnergy)
public:
    static constexpr float kDelay = 0.6f;

    Ref<SoundEmitter> m_energyLever;

    void SoundLever();
    Routine Sonido();
};

}  // namespace gloam
