/*
 * Settles one stored value and then loads the menu scene, from start or through the bound
 * operation.
 */
#include "menu/PreMenuLoad.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

void PreMenuLoad::start() { LoadLevel(); }

void PreMenuLoad::LoadLevel() {
    SettingsStore& store = runtime().settings();
    // The default of 0 makes an absent key pass too, so it gets written.
    if (store.getInt(kLevelLocation, 0) == cero) store.setInt(kLevelLocation, cero);
    runtime().scenes().loadScene("MainMenu");
}

GLOAM_COMPONENT_BEGIN(PreMenuLoad)
t.state("cero", &PreMenuLoad::cero);
t.op("LoadLevel", &PreMenuLoad::LoadLevel);
GLOAM_COMPONENT_END

}  // namespace gloam
