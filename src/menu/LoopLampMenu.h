#pragma once
// A menu lamp that flickers for as long as the menu runs: on for 4 seconds, then over and
// over off 0.2, on 1, off 0.2, on 4. Its buzz is switched with it. The component sits
// outside the lamp: hiding the lamp's object would end its own routine.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class LoopLampMenu : public Component {
    GLOAM_COMPONENT(LoopLampMenu)
public:
    Ref<SceneObject> Lamp;
    Ref<SoundEmitter> SoundLamp;

    void start() override;

private:
    Routine Flicker();
    void switchLamp(bool on);
};

}  // namespace gloam
