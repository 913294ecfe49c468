#pragma once
// The language screen's buttons: each stores the choice under "Language" (never read by
// the game) and loads the menu scene in that language.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Language1 : public Component {
    GLOAM_COMPONENT(Language1)
public:
    void LEnglish();
    void LEspanol();
};

}  // namespace gloam
