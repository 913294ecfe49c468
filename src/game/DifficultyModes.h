#pragma once
// One selectable difficulty: the id the menu stores under "GameDifficulty", the game's XP
// multiplier and the values written into every monster of the chosen group.

#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

struct DifficultyModes {
    std::string name;  // for the level designer only
    int m_DifficultyModeId = 0;
    float m_XP_Multiplayer = 0.0f;
    float m_enemySeeDistance = 0.0f;
    float m_enemyMoveSpeed = 0.0f;
    float m_enemyLostTime = 0.0f;
    Vec2 m_enemyFOV{0.0f};
    GLOAM_RECORD(DifficultyModes);
};

}  // namespace gloam
