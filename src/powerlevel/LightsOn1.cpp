/*
 * Runs a fixed timed sequence once, as a routine launched by start: an animator first, then four
 * lamps swapped from their unlit to their lit objects. Each wait counts from the step before it,
 * so lengthening one moves everything after it.
 */
#include "powerlevel/LightsOn1.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LightsOn1::start() { startRoutine(LampRow()); }

Routine LightsOn1::LampRow() {
    co_await wait(kLeverWait);
    Lever->setEnabled(true);
    // Lit object first in each pair. The array is a local of the coroutine, so it survives the
    // waits in the loop.
    const std::pair<Ref<SceneObject>*, Ref<SceneObject>*> lamps[] = {
        {&Lampara1ON, &Lampara1OFF}, {&Lampara2ON, &Lampara2OFF}, {&Lampara3ON, &Lampara3OFF}, {&Lampara4ON, &Lampara4OFF}};
    // Only the first pass uses the long wait, so the lamps change at 16.5, 16.75, 17 and 17.25 s.
    float gap = kFirstLampWait;
    for (auto [on, off] : lamps) {
        co_await wait(gap);
        (*on)->setActive(true);
        (*off)->setActive(false);
        gap = kLampGap;
    }
    co_await wait(kLampGap);
}

GLOAM_COMPONENT_BEGIN(LightsOn1)
    t.field("Lampara1ON", &LightsOn1::Lampara1ON);
    t.field("Lampara2ON", &LightsOn1::Lampara2ON);
    t.field("Lampara3ON", &LightsOn1::Lampara3ON);
    t.field("Lampara4ON", &LightsOn1::Lampara4ON);
    t.field("Lampara1OFF", &LightsOn1::Lampara1OFF);
    t.field("Lampara2OFF", &LightsOn1::Lampara2OFF);
    t.field("Lampara3OFF", &LightsOn1::Lampara3OFF);
    t.field("Lampara4OFF", &LightsOn1::Lampara4OFF);
    t.field("Lever", &LightsOn1::Lever);
GLOAM_COMPONENT_END

}  // namespace gloam
