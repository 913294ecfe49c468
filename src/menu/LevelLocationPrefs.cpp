/*
 * Stores branch 1 unconditionally, replacing any earlier value, so that LoadLevel picks _level2
 * instead of its default _level1.
 */
#include "menu/LevelLocationPrefs.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

void LevelLocationPrefs::start() { runtime().settings().setInt(kLevelLocation, 1); }

GLOAM_COMPONENT_BEGIN(LevelLocationPrefs)
GLOAM_COMPONENT_END

}  // namespace gloam
