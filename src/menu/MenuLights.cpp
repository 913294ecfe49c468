/*
 * One routine, started from start, hides the splash image and then switches lamps on in turn. The
 * waits add up: splash off at 8 s, then lamps at 16, 16.3 and 16.6 s.
 */
#include "menu/MenuLights.h"

#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Image.h"

namespace gloam {

void MenuLights::start() { startRoutine(SwitchOn()); }

Routine MenuLights::SwitchOn() {
    co_await wait(8.0f);
    Splash->setEnabled(false);
    co_await wait(8.0f);
    Lamp2->setActive(true);
    co_await wait(0.3f);
    Lamp3->setActive(true);
    co_await wait(0.3f);
    Lamp4->setActive(true);
}

GLOAM_COMPONENT_BEGIN(MenuLights)
    t.field("Lamp1", &MenuLights::Lamp1);
    t.field("Lamp2", &MenuLights::Lamp2);
    t.field("Lamp3", &MenuLights::Lamp3);
    t.field("Lamp4", &MenuLights::Lamp4);
    t.field("Splash", &MenuLights::Splash);
GLOAM_COMPONENT_END

}  // namespace gloam
