#pragma once
// One monster group offered by the main menu (an element of MainMenu::m_enemys).

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

struct EnemySetup {
    std::string name;
    // Handed to the level under "EnemyMode"; also part of the group's lock key.
    int m_enemyModeId = 0;
    std::string m_description;
    // All shown while this group is selected.
    std::vector<Ref<SceneObject>> m_enemyShowGameobject;
    bool m_lockByDefault = false;
    int m_lockState = 0;
    int m_price = 0;

    GLOAM_RECORD(EnemySetup);
};

}  // namespace gloam
