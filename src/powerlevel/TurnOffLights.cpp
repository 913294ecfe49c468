/*
 * Awake turns the two scene references into component references, and start then acts through
 * them, so the lookups must come first.
 */
#include "powerlevel/TurnOffLights.h"

#include "platform/animation/StateAnimator.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/FirstTurnLightsON.h"

namespace gloam {

void TurnOffLights::awake() {
    Anim = Lever->getComponent<StateAnimator>();
    ScriptLights = GO->getComponent<FirstTurnLightsON>();
}

void TurnOffLights::start() {
    Anim->setBool(kOffParameter, true);
    ScriptLights->setEnabled(false);
}

GLOAM_COMPONENT_BEGIN(TurnOffLights)
    t.field("GO", &TurnOffLights::GO);
    t.field("Lever", &TurnOffLights::Lever);
    // Kept as state rather than scene fields, since awake fills both from Lever and GO.
    t.state("Anim", &TurnOffLights::Anim);
    t.state("ScriptLights", &TurnOffLights::ScriptLights);
GLOAM_COMPONENT_END

}  // namespace gloam
