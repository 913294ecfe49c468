/*
 * Turns trigger contacts of objects tagged "Player" into the kWood setting, from which the
 * player's footsteps pick their set.
 */
#include "player/WoodSteps.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/settings/SettingsStore.h"
#include "player/PlayerController.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void WoodSteps::onTriggerEnter(Collider& other) {
    // The flag lives in the settings store, not in this component, so volumes share it and the
    // last write wins.
    if (other.compareTag("Player")) runtime().settings().setInt(kWood, 1);
}

void WoodSteps::onTriggerExit(Collider& other) {
    if (other.compareTag("Player")) runtime().settings().setInt(kWood, 0);
}

GLOAM_COMPONENT_BEGIN(WoodSteps)
    t.field("m_script", &WoodSteps::m_script);
GLOAM_COMPONENT_END

}  // namespace gloam
