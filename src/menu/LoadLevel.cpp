/*
 * Picks a scene by a stored branch number and loads it after a delay. LoadLevelstring reads the
 * setting and starts one of two routines, each of which waits and then loads its own scene. The
 * value that start copies into Prefs plays no part in that choice.
 */
#include "menu/LoadLevel.h"

#include "game/Prefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

void LoadLevel::start() { Prefs = runtime().settings().getInt(kLevelLocation, 0); }

void LoadLevel::LoadLevelstring() {
    // Read again here, so a value written after start still counts; a missing key gives 0 and
    // leads to Esperar0.
    const int branch = runtime().settings().getInt(kLevelLocation, 0);
    if (branch == cero) startRoutine(Esperar0());
    if (branch == uno) startRoutine(Esperar1());
}

Routine LoadLevel::Esperar0() {
    log::line("ESPERANDOOO");
    co_await wait(4.0f);
    runtime().scenes().loadScene(_level1);
}

Routine LoadLevel::Esperar1() {
    log::line("ESPERANDOOO");
    co_await wait(4.0f);
    runtime().scenes().loadScene(_level2);
}

GLOAM_COMPONENT_BEGIN(LoadLevel)
t.field("Prefs", &LoadLevel::Prefs);
t.field("_level1", &LoadLevel::_level1);
t.field("_level2", &LoadLevel::_level2);
t.field("_level3", &LoadLevel::_level3);
t.field("_level4", &LoadLevel::_level4);
t.field("_level5", &LoadLevel::_level5);
t.state("cero", &LoadLevel::cero);
t.state("uno", &LoadLevel::uno);
t.state("dos", &LoadLevel::dos);
t.state("tres", &LoadLevel::tres);
t.state("cuatro", &LoadLevel::cuatro);
t.state("cinco", &LoadLevel::cinco);
t.op("LoadLevelstring", &LoadLevel::LoadLevelstring);
GLOAM_COMPONENT_END

}  // namespace gloam
