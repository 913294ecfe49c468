#pragma once
// The keys of everything the game keeps in the settings store, with the type each is written
// and read with. Every key is a fixed text except the two lock-key families built below.

#include <string>
#include <string_view>

namespace gloam {

// int: the player's XP balance.
inline constexpr std::string_view kXP = "XP";
// int: XP earned by the last finished game (kept after it is credited).
inline constexpr std::string_view kPlusXP = "PLUS_XP";
// int: 1 while a finished game's result waits to be shown by the main menu, else 0.
inline constexpr std::string_view kReturnFromGame = "ReturnFromGame";
// int: pictures collected in the last finished game.
inline constexpr std::string_view kCollectedPictures = "CollectedPictures";
// float: master output volume (listener volume).
inline constexpr std::string_view kVolume = "Volume";
// float: look sensitivity.
inline constexpr std::string_view kSensitivity = "Sensitivity";
// string: name of the scene the loading scene loads next.
inline constexpr std::string_view kGameLevel = "GameLevel";
// int: id of the chosen monster group.
inline constexpr std::string_view kEnemyMode = "EnemyMode";
// int: id of the chosen difficulty.
inline constexpr std::string_view kGameDifficulty = "GameDifficulty";
// int: language last chosen (1 = English, 2 = Spanish); the texts of every scene are read in it.
inline constexpr std::string_view kLanguage = "Language";
// int: launches counted by the review prompt.
inline constexpr std::string_view kTimesLaunched = "TimesLaunched";
// int: which branch the level loaders take (0 = first, 1 = second).
inline constexpr std::string_view kLevelLocation = "m_levellocation";
// int: levers thrown so far in the current game of the power level (0 to 4).
inline constexpr std::string_view kLevel1Power = "Level1Power";
// int: 1 while the player stands on a wooden floor, else 0.
inline constexpr std::string_view kWood = "Wood";

// The parts of the lock keys (int: 1 = bought, 0 = locked).
inline constexpr std::string_view kLockStateSuffix = "LockState";
inline constexpr std::string_view kEnemyLockPrefix = "Enemy";

// Lock key of a level: its scene name followed by "LockState", no separator ("Floor1LockState").
inline std::string levelLockKey(std::string_view sceneName) {
    std::string key;
    key.reserve(sceneName.size() + kLockStateSuffix.size());
    key.append(sceneName).append(kLockStateSuffix);
    return key;
}

// Lock key of a monster group: "Enemy", the id in plain decimal (no leading zeros, a minus sign
// for a negative id), then "LockState" ("Enemy3LockState").
inline std::string enemyLockKey(int enemyModeId) {
    std::string key(kEnemyLockPrefix);
    key.append(std::to_string(enemyModeId)).append(kLockStateSuffix);
    return key;
}

}  // namespace gloam
