#pragma once
// The picture effects. A picture carries one; the game controller applies it when the
// picture is read and keeps the lasting one in force.

#include "platform/scene/Registry.h"

namespace gloam {

enum class effectType {
    Null = 0,                  // no effect
    EnemyCall = 1,             // every monster is called to the player's position
    EnemyAlwaysSeePlayer = 2,  // every monster always knows where the player is
    UnlimitedStamina = 3,      // running spends no stamina
    AddEyePills = 4,           // one eye pill is added
    Random = 5,                // one of the four above, drawn when read
    RandomBad = 6,             // EnemyCall or EnemyAlwaysSeePlayer, drawn when read
};
GLOAM_ENUM_NAMES(effectType, {"Null", 0}, {"EnemyCall", 1}, {"EnemyAlwaysSeePlayer", 2}, {"UnlimitedStamina", 3},
                 {"AddEyePills", 4}, {"Random", 5}, {"RandomBad", 6})

}  // namespace gloam
