#pragma once
// One difficulty offered by the main menu (an element of MainMenu::m_difficults).
// Difficulties are never locked and have no price.

#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

struct DifficultSetup {
    std::string name;
    // Handed to the level under "GameDifficulty".
    int m_difficultId = 0;
    std::string m_description;

    GLOAM_RECORD(DifficultSetup);
};

}  // namespace gloam
