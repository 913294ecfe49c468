#pragma once
// One level offered by the main menu (an element of MainMenu::m_levels).

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

struct LevelSetup {
    std::string name;
    // The scene loaded for this level, and the stem of its lock key.
    std::string m_sceneName;
    std::string m_description;
    // Shown while this level is selected.
    Ref<SceneObject> m_levelShowGameobject;
    // Locked until bought, as long as no lock key is stored.
    bool m_lockByDefault = false;
    // Copy of the stored lock state (1 unlocked, 0 locked).
    int m_lockState = 0;
    int m_price = 0;

    GLOAM_RECORD(LevelSetup);
};

}  // namespace gloam
