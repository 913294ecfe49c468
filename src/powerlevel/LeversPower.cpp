/*
 * Raises a stored counter by one per call and keeps a field in step with it. The settings store
 * holds the real count: SumarUno reads it again instead of adding to Prefs, so an outdated Prefs
 * cannot distort the sum.
 */
#include "powerlevel/LeversPower.h"

#include "game/Prefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

#include <limits>

namespace gloam {

void LeversPower::start() { Prefs = runtime().settings().getInt(kLevel1Power, 0); }

void LeversPower::SumarUno() {
    SettingsStore& store = runtime().settings();
    // A missing key counts as 0, so the first throw stores 1.
    const int power = store.getInt(kLevel1Power, 0);
    // A damaged store could hold the largest int; one more would not be a number.
    if (power == std::numeric_limits<int>::max()) {
        log::warn("powerlevel", "stored \"{}\" is {}, the largest count; it is not raised", kLevel1Power, power);
    } else {
        store.setInt(kLevel1Power, power + 1);
    }
    // Runs after both branches, so Prefs is refreshed even when the count was not raised.
    Prefs = store.getInt(kLevel1Power, 0);
}

GLOAM_COMPONENT_BEGIN(LeversPower)
    t.field("Prefs", &LeversPower::Prefs);
    t.op("SumarUno", &LeversPower::SumarUno);
GLOAM_COMPONENT_END

}  // namespace gloam
