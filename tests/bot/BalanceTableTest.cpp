// The balance table's sums on fixed game results, and its lines read back.

#include "bot/BalanceTable.h"

#include <gtest/gtest.h>

namespace gloam {
namespace {

BalanceGame game(int difficulty, int group, GameOutcome outcome, double seconds, int pictures, std::string place = "") {
    BalanceGame g;
    g.difficulty = difficulty;
    g.group = group;
    g.game.outcome = outcome;
    g.game.seconds = seconds;
    g.game.picturesFound = pictures;
    g.game.picturesNeeded = 8;
    g.game.place = std::move(place);
    return g;
}

TEST(BalanceTable, SumsEveryDifficultyAndGroup) {
    const std::vector<BalanceGame> games = {
        // Easy, one monster: three wins (median of an odd count), two catches in the Morgue,
        // one in the Lobby, one game out of time.
        game(0, 0, GameOutcome::Won, 300, 8),
        game(0, 0, GameOutcome::Won, 120, 8),
        game(0, 0, GameOutcome::Won, 500, 8),
        game(0, 0, GameOutcome::Caught, 40, 2, "Morgue"),
        game(0, 0, GameOutcome::Caught, 90, 3, "Lobby"),
        game(0, 0, GameOutcome::Caught, 60, 1, "Morgue"),
        game(0, 0, GameOutcome::Playing, 600, 5),
        // Hard, the pack: two wins (median of an even count), a catch with no room.
        game(2, 2, GameOutcome::Won, 200, 8),
        game(2, 2, GameOutcome::Won, 400, 8),
        game(2, 2, GameOutcome::Caught, 30, 0),
        // Easy, two monsters, listed after the pack: the rows come sorted.
        game(0, 1, GameOutcome::Caught, 10, 0, "Ward"),
    };
    const std::vector<BalanceRow> rows = balanceRows(games);
    ASSERT_EQ(rows.size(), 3u);

    const BalanceRow& easy = rows[0];
    EXPECT_EQ(easy.difficulty, 0);
    EXPECT_EQ(easy.group, 0);
    EXPECT_EQ(easy.games, 7);
    EXPECT_EQ(easy.wins, 3);
    EXPECT_EQ(easy.caught, 3);
    EXPECT_DOUBLE_EQ(easy.winRate(), 3.0 / 7.0);
    EXPECT_DOUBLE_EQ(*easy.medianWin, 300);
    EXPECT_DOUBLE_EQ(*easy.fastestWin, 120);
    EXPECT_DOUBLE_EQ(easy.meanPictures, 35.0 / 7.0);
    const std::vector<std::pair<std::string, int>> easyRooms = {{"Morgue", 2}, {"Lobby", 1}};
    EXPECT_EQ(easy.catchRooms, easyRooms);

    EXPECT_EQ(rows[1].group, 1);
    EXPECT_FALSE(rows[1].medianWin) << "no win, no median";
    EXPECT_DOUBLE_EQ(rows[1].winRate(), 0);

    const BalanceRow& hard = rows[2];
    EXPECT_EQ(hard.difficulty, 2);
    EXPECT_DOUBLE_EQ(*hard.medianWin, 300);
    const std::vector<std::pair<std::string, int>> hardRooms = {{"?", 1}};
    EXPECT_EQ(hard.catchRooms, hardRooms);

    const std::string table = balanceTable(rows, 1);
    EXPECT_NE(table.find("| 0 | 0 | 7 | 3 | 43% | 300 s | 120 s | 5.0/8 | Morgue 2 |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 0 | 1 | 1 | 0 | 0% | - | - | 0.0/8 | Ward 1 |"), std::string::npos) << table;
}

TEST(BalanceTable, ReadsBackTheLinesItWrites) {
    const std::vector<BalanceGame> games = {
        game(1, 2, GameOutcome::Caught, 37.25, 3, "West Hall, north end"),
        game(0, 0, GameOutcome::Won, 412.5, 8),
        game(2, 1, GameOutcome::Playing, 600, 6),
        game(0, 2, GameOutcome::Playing, 900, -1),  // its level was gone at the end
    };
    for (const BalanceGame& g : games) {
        BalanceGame read;
        ASSERT_TRUE(parseBalanceLine(balanceLine(g), read)) << balanceLine(g);
        EXPECT_EQ(read.difficulty, g.difficulty);
        EXPECT_EQ(read.group, g.group);
        EXPECT_EQ(read.game.outcome, g.game.outcome);
        EXPECT_NEAR(read.game.seconds, g.game.seconds, 0.05);
        EXPECT_EQ(read.game.picturesFound, g.game.picturesFound);
        EXPECT_EQ(read.game.place, g.game.place);
    }
    BalanceGame read;
    EXPECT_FALSE(parseBalanceLine("game seed 4: caught at 3.0 s, longest stall 0.1 s, peak 20.0 MB", read))
        << "a walker's line has no difficulty";
    EXPECT_FALSE(parseBalanceLine("batch: 10 games: 9 caught, 1 won", read));
}

}  // namespace
}  // namespace gloam
