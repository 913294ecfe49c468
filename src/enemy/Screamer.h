#pragma once
// A scare: 0.15 seconds of game time after it first becomes active it enables its sound
// emitter, which starts the scare sound (an emitter set to play when enabled).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class Screamer : public Component {
    GLOAM_COMPONENT(Screamer)
public:
    static constexpr float kDelay = 0.15f;

    Ref<SoundEmitter> m_screamer;

    void start() override;

private:
    Routine Scream();
};

}  // namespace gloam
