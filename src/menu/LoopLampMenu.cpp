/*
 * Blinks a lamp object and its sound emitter together in an endless routine. Flicker sets the
 * rhythm and switchLamp keeps the two in step. One full cycle takes 0.2 + 1 + 0.2 + 4 = 5.4
 * seconds.
 */
#include "menu/LoopLampMenu.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LoopLampMenu::start() { startRoutine(Flicker()); }

Routine LoopLampMenu::Flicker() {
    // The sound is left as the scene has it until the first flicker.
    Lamp->setActive(true);
    co_await wait(4.0f);
    for (;;) {
        switchLamp(false);
        co_await wait(0.2f);
        switchLamp(true);
        co_await wait(1.0f);
        switchLamp(false);
        co_await wait(0.2f);
        switchLamp(true);
        co_await wait(4.0f);
    }
}

void LoopLampMenu::switchLamp(bool on) {
    Lamp->setActive(on);
    SoundLamp->setEnabled(on);
}

GLOAM_COMPONENT_BEGIN(LoopLampMenu)
    t.field("Lamp", &LoopLampMenu::Lamp);
    t.field("SoundLamp", &LoopLampMenu::SoundLamp);
GLOAM_COMPONENT_END

}  // namespace gloam
