#pragma once
// One selectable monster group of a level: the id the menu stores under "EnemyMode" and the
// level's monsters that take part when it is chosen.

#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class Enemy;

struct EnemyModes {
    std::string name;  // for the level designer only
    int m_enemyModeId = 0;
    std::vector<Ref<Enemy>> m_enemys;
    GLOAM_RECORD(EnemyModes);
};

}  // namespace gloam
