#include "powerlevel/FirstTurnLightsON.h"

#include "platform/scene/FieldCodecs.h"
#include "powerlevel/TurnOffLights.h"

#include <cassert>

namespace gloam {
namespace {

// The lamp fields by number, index 0 unused.
using FocoField = Ref<SceneObject> FirstTurnLightsON::*;
#define GLOAM_FOCO_MEMBER(n) &FirstTurnLightsON::Foco##n,
// The members are public, so the table can sit outside the class.
const FocoField kFocos[FirstTurnLightsON::kLampCount + 1] = {
    nullptr, &FirstTurnLightsON::Foco1, GLOAM_FOCOS_2_TO_92(GLOAM_FOCO_MEMBER)};
#undef GLOAM_FOCO_MEMBER

}  // namespace

void FirstTurnLightsON::awake() { Script = GO->getComponent<TurnOffLights>(); }

void FirstTurnLightsON::start() { startRoutine(LightWave()); }

Ref<SceneObject>& FirstTurnLightsON::foco(int number) {
    assert(number >= 1 && number <= kLampCount);
    return this->*kFocos[number];
}

// Every group lights within one frame tick; an empty lamp field ends the wave there.
Routine FirstTurnLightsON::LightWave() {
    for (const Group& group : kWave) {
        co_await wait(group.wait);
        for (int n = group.first; n <= group.last; ++n) {
            foco(n)->setActive(true);
            if (n == 1) Foco1_OFF->setActive(false);
        }
    }
    co_await wait(kHandOverWait);
    Script->setEnabled(true);
}

GLOAM_COMPONENT_BEGIN(FirstTurnLightsON)
    t.field("GO", &FirstTurnLightsON::GO);
    t.state("Script", &FirstTurnLightsON::Script);
    t.field("Foco1", &FirstTurnLightsON::Foco1);
    t.field("Foco1_OFF", &FirstTurnLightsON::Foco1_OFF);
#define GLOAM_REGISTER_FOCO(n) t.field("Foco" #n, &FirstTurnLightsON::Foco##n);
    GLOAM_FOCOS_2_TO_92(GLOAM_REGISTER_FOCO)
#undef GLOAM_REGISTER_FOCO
GLOAM_COMPONENT_END

}  // namespace gloam
