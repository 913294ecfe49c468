/*
 * Wipes every stored setting, including the XP balance and the locks that MainMenu keeps there.
 */
#include "menu/DeletePrefs.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

void DeletePrefs::start() { runtime().settings().deleteAll(); }

GLOAM_COMPONENT_BEGIN(DeletePrefs)
GLOAM_COMPONENT_END

}  // namespace gloam
