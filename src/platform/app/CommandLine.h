#pragma once
// The `gloam` command line.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gloam {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool validate = false;
    std::vector<std::string> validatePaths;  // the files and folders after --validate
    bool touch = false;
    std::string scene;             // name or path; empty = the start scene
    std::optional<double> seconds; // simulate this long, then stop
    uint64_t seed = 1;
    float step = 1.0f / 60.0f;     // fixed frame time of a headless run
    std::string inputFile;
    std::string dumpStateFile;
    std::string screenshotFile;
    int width = 1280;
    int height = 720;
    std::string dataDir;           // empty = $XDG_DATA_HOME/gloam
    int games = 0;                 // with --headless: this many games in a row (0: one plain run)
    bool walk = true;              // in those games the player wanders (false: stands still)
    // Settings-store keys written before the first scene loads, as KEY and the text of VALUE.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string replayFile;        // play this recording instead of a new game
    bool bot = false;              // with --headless: a bot plays through the input model
    float botSkill = 0.5f;         // 0 the slowest, shortest-sighted bot .. 1 the best
    bool balance = false;          // print the balance table of the game lines in these files
    std::vector<std::string> balanceFiles;
};

// Parses argv; on a bad argument returns nullopt and sets `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string usageText();
// "gloam VERSION", the version the build was made with.
std::string versionText();
// $XDG_DATA_HOME/gloam, else ~/.local/share/gloam, else ./gloam-data.
std::string defaultDataDir();

}  // namespace gloam
