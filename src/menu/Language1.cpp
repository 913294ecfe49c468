#include "menu/Language1.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/settings/SettingsStore.h"

namespace gloam {

// The key this writes is the one the texts of every scene are chosen by.
static_assert(kLanguage == kLanguageSetting);

void Language1::LEnglish() {
    runtime().settings().setInt(kLanguage, 1);
    runtime().scenes().loadScene("ENMainMenu");
}

void Language1::LEspanol() {
    runtime().settings().setInt(kLanguage, 2);
    runtime().scenes().loadScene("ESMainMenu");
}

GLOAM_COMPONENT_BEGIN(Language1)
t.op("LEnglish", &Language1::LEnglish);
t.op("LEspanol", &Language1::LEspanol);
GLOAM_COMPONENT_END

}  // namespace gloam
