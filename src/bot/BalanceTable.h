#pragma once
// The balance of a level: bot games on every difficulty and monster group summed up per
// pair. A row gives the games, how many were won, the median and the shortest time to win,
// the mean count of pictures found and the rooms where the catches happened, most first.
// Bot batches print one line a game (balanceLine); lines read back (parseBalanceLine) from
// batches run side by side make the same table.

#include "platform/app/BatchRun.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gloam {

struct BalanceGame {
    int difficulty = 0;  // "GameDifficulty"
    int group = 0;       // "EnemyMode"
    BatchGame game;
};

struct BalanceRow {
    int difficulty = 0;
    int group = 0;
    int games = 0;
    int wins = 0;
    int caught = 0;
    std::optional<double> medianWin;   // seconds; none without a win
    std::optional<double> fastestWin;
    double meanPictures = 0;
    int picturesNeeded = 0;            // the most any game of the row needed
    std::vector<std::pair<std::string, int>> catchRooms;  // most catches first, then by name
    double winRate() const { return games > 0 ? static_cast<double>(wins) / games : 0.0; }
};

// One row per difficulty and group that has games, by difficulty, then group.
std::vector<BalanceRow> balanceRows(const std::vector<BalanceGame>& games);
// The rows as a table (Markdown), each row's `topRooms` commonest catch rooms.
std::string balanceTable(const std::vector<BalanceRow>& rows, int topRooms = 3);

// "difficulty D group G " and the batch's line of the game.
std::string balanceLine(const BalanceGame& game);
// Reads a line balanceLine wrote; false for any other line.
bool parseBalanceLine(const std::string& line, BalanceGame& out);

}  // namespace gloam
