/*
 * Plays bot games cell by cell, a cell being one difficulty with one monster group, and sums the
 * games up in a balance table. Each finished game is kept as a record and printed at once as a
 * text line. The second entry point parses such lines back into the same records, so both end in
 * the same table code. A batch stops with code 2 at the first cell that cannot be played, and then
 * prints no table.
 */
#include "bot/BotBatch.h"

#include "bot/BalanceTable.h"
#include "bot/Bot.h"
#include "platform/app/App.h"
#include "platform/app/BatchRun.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace gloam {
namespace {

constexpr int kChoices = 3;  // difficulties 0..2, monster groups 0..2

// The values of a setting to play: the one --set gives, else every choice.
std::vector<int> choicesOf(const CommandLine& cl, const std::string& key) {
    for (const auto& [k, v] : cl.settings)
        if (k == key) {
            try {
                // The first value that parses wins. Text that does not parse, or overflows an int,
                // is reported and the search goes on, so a later setting of the same key can still
                // count.
                return {std::stoi(v)};
            } catch (const std::exception&) {
                std::fprintf(stderr, "gloam: --set %s=%s is not a whole number; playing every choice\n", key.c_str(),
                             v.c_str());
            }
        }
    std::vector<int> all;
    for (int i = 0; i < kChoices; ++i) all.push_back(i);
    return all;
}

CommandLine cellOf(const CommandLine& cl, int difficulty, int group) {
    CommandLine cell = cl;
    // Both keys go before the new pair is added, so the cell holds one value for each, whatever
    // the command line gave.
    std::erase_if(cell.settings, [](const auto& s) { return s.first == "GameDifficulty" || s.first == "EnemyMode"; });
    cell.settings.emplace_back("GameDifficulty", std::to_string(difficulty));
    cell.settings.emplace_back("EnemyMode", std::to_string(group));
    return cell;
}

void printTable(const std::vector<BalanceGame>& games, const std::string& title) {
    std::printf("%s\n%s", title.c_str(), balanceTable(balanceRows(games)).c_str());
}

}  // namespace

int runBotBatch(const CommandLine& cl) {
    log::setQuiet(true);
    CommandLine base = cl;
    base.dataDir = dataDirOf(cl);
    if (!prepareDataDir(base.dataDir)) return 2;
    const float level = cl.botSkill;
    const AgentFactory newBot = [level] { return std::make_unique<Bot>(BotSkill::fromLevel(level), level); };
    std::vector<BalanceGame> games;
    bool ok = true;
    for (int difficulty : choicesOf(cl, "GameDifficulty"))
        for (int group : choicesOf(cl, "EnemyMode")) {
            BatchResult result;
            const auto printGame = [&](const BatchGame& g) {
                // Stored first, because the line is made from games.back(); flushed after, so a
                // reader of a pipe gets each game as it ends.
                games.push_back({difficulty, group, g});
                std::printf("%s\n", balanceLine(games.back()).c_str());
                std::fflush(stdout);
            };
            if (!playBatch(cellOf(base, difficulty, group), result, printGame, newBot)) return 2;
            // Once false it stays false: one bad cell makes the exit code 1, yet the remaining
            // cells are still played.
            ok = ok && result.ok();
        }
    const std::string scene = cl.scene.empty() ? "Floor1" : cl.scene;
    printTable(games, fmt::format("balance of {}, bot skill {:.2f}, {} s a game at most:", scene, level,
                                  cl.seconds.value_or(0.0)));
    return ok ? 0 : 1;
}

int runBalance(const CommandLine& cl) {
    std::vector<BalanceGame> games;
    for (const std::string& path : cl.balanceFiles) {
        std::ifstream file;
        if (path != "-") {
            file.open(path);
            if (!file) {
                std::fprintf(stderr, "gloam: cannot read '%s'\n", path.c_str());
                return 2;
            }
        }
        // A reference, since streams cannot be copied; for "-" the file object simply stays
        // unopened.
        std::istream& in = path == "-" ? std::cin : file;
        std::string line;
        BalanceGame game;
        while (std::getline(in, line))
            if (parseBalanceLine(line, game)) games.push_back(game);
    }
    if (games.empty()) {
        std::fprintf(stderr, "gloam: no game lines of a bot batch in the files given\n");
        return 2;
    }
    printTable(games, fmt::format("balance of {} games:", games.size()));
    return 0;
}

}  // namespace gloam
