/*
 * Turns single bot games into a balance table and back from text. balanceRows groups games by
 * difficulty and monster group and sums up each cell, and balanceTable prints the rows as
 * Markdown. balanceLine and parseBalanceLine carry one game through a line of text, so the pattern
 * in the parser has to follow the wording of the printed line.
 */
#include "bot/BalanceTable.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <regex>

namespace gloam {
namespace {

// Needs at least one value. Works on its own sorted copy: 4, 10, 2, 20 gives (4 + 10) / 2 = 7.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string seconds(const std::optional<double>& s) { return s ? fmt::format("{:.0f} s", *s) : "-"; }

}  // namespace

std::vector<BalanceRow> balanceRows(const std::vector<BalanceGame>& games) {
    // The map's key order gives the row order. The cells hold pointers into `games`, which stays
    // unchanged until the rows are built.
    std::map<std::pair<int, int>, std::vector<const BatchGame*>> cells;
    for (const BalanceGame& g : games) cells[{g.difficulty, g.group}].push_back(&g.game);
    std::vector<BalanceRow> rows;
    for (const auto& [key, played] : cells) {
        BalanceRow row;
        row.difficulty = key.first;
        row.group = key.second;
        row.games = static_cast<int>(played.size());
        std::vector<double> wins;
        std::map<std::string, int> rooms;
        int pictures = 0;
        for (const BatchGame* g : played) {
            // A negative count adds nothing, so it cannot pull the mean down.
            pictures += std::max(g->picturesFound, 0);
            row.picturesNeeded = std::max(row.picturesNeeded, g->picturesNeeded);
            // A game that ended neither won nor caught still counts in `games`, and so lowers the
            // win rate.
            if (g->outcome == GameOutcome::Won) wins.push_back(g->seconds);
            if (g->outcome == GameOutcome::Caught) {
                ++row.caught;
                ++rooms[g->place.empty() ? "?" : g->place];
            }
        }
        row.wins = static_cast<int>(wins.size());
        if (!wins.empty()) {
            row.medianWin = median(wins);
            row.fastestWin = *std::min_element(wins.begin(), wins.end());
        }
        // A cell exists only once a game was put in it, so this never divides by zero.
        row.meanPictures = static_cast<double>(pictures) / row.games;
        row.catchRooms.assign(rooms.begin(), rooms.end());
        // The rooms come out of the map in name order, and the stable sort keeps that order among
        // equal counts.
        std::stable_sort(row.catchRooms.begin(), row.catchRooms.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string balanceTable(const std::vector<BalanceRow>& rows, int topRooms) {
    std::string out =
        "| difficulty | group | games | won | win rate | median win | fastest win | mean pictures | catches by room |\n"
        "|---|---|---|---|---|---|---|---|---|\n";
    for (const BalanceRow& r : rows) {
        std::string rooms;
        // With topRooms at zero or below the loop does not run and the cell shows "-".
        const int shown = std::min(topRooms, static_cast<int>(r.catchRooms.size()));
        for (int i = 0; i < shown; ++i)
            rooms += fmt::format("{}{} {}", i ? ", " : "", r.catchRooms[static_cast<size_t>(i)].first,
                                 r.catchRooms[static_cast<size_t>(i)].second);
        if (rooms.empty()) rooms = "-";
        out += fmt::format("| {} | {} | {} | {} | {:.0f}% | {} | {} | {:.1f}/{} | {} |\n", r.difficulty, r.group, r.games,
                           r.wins, 100.0 * r.winRate(), seconds(r.medianWin), seconds(r.fastestWin), r.meanPictures,
                           r.picturesNeeded, rooms);
    }
    return out;
}

std::string balanceLine(const BalanceGame& game) {
    return fmt::format("difficulty {} group {} {}", game.difficulty, game.group, batchGameLine(game.game));
}

bool parseBalanceLine(const std::string& line, BalanceGame& out) {
    // The match is anchored at the start only, so text after "longest stall" is ignored. The room
    // is matched lazily and ends before the pictures part, when there is one.
    static const std::regex pattern(
        R"(^difficulty (\d+) group (\d+) game seed (\d+): (caught|won|time up) at ([0-9.]+) s(?: in (.+?))?(?:, pictures (\d+)/(\d+))?, longest stall)");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return false;
    // Filled aside first, so a line that does not match leaves `out` untouched.
    BalanceGame g;
    g.difficulty = std::stoi(m[1]);
    g.group = std::stoi(m[2]);
    g.game.seed = std::stoull(m[3]);
    // "time up" is read back as Playing: the game was still going when its time ran out.
    g.game.outcome = m[4] == "caught" ? GameOutcome::Caught : m[4] == "won" ? GameOutcome::Won : GameOutcome::Playing;
    g.game.seconds = std::stod(m[5]);
    // Empty when the line names no room; balanceRows counts a catch like that under "?".
    g.game.place = m[6];
    // A game whose level was gone at its end (another scene loaded) tells no pictures.
    if (m[7].matched) {
        g.game.picturesFound = std::stoi(m[7]);
        g.game.picturesNeeded = std::stoi(m[8]);
    }
    out = std::move(g);
    return true;
}

}  // namespace gloam
