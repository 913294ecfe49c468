#pragma once
// `gloam --headless --scene NAME --games N --seconds S [--seed N]`: N games of one level, one
// after another in one process, the level loaded afresh for each, seeds N, N+1, ... A game
// ends when the player is caught, wins, or after S seconds of game time. One line a game:
//
//   game seed 44: caught at 37.2 s in Morgue, pictures 3/8, longest stall 1.3 s, peak 61.8 MB
//
// (where and how many pictures when the game can tell). A player of the caller's (a bot)
// may play in place of the probe's walker.
//
// then a summary. The exit code is 1 when any game jammed a monster (a patrolling monster
// that got nowhere for kJamSeconds) or when memory grew past the bound: the peak of a game
// after the first hour of game time above the highest peak within that hour by more than
// the allowed share.

#include "platform/app/App.h"
#include "platform/app/CommandLine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gloam {

class Runtime;

enum class GameOutcome { Playing, Caught, Won };

// What a batch run asks of the game it plays. The game layer provides it, so the run time
// knows nothing of players and monsters.
class BatchProbe {
public:
    virtual ~BatchProbe() = default;
    // The level has just loaded for a game with this seed: get it going (dismiss the
    // opening); `walk` chooses a player that wanders the level over one that stands still.
    virtual void begin(Runtime& runtime, uint64_t seed, bool walk) = 0;
    // In the input phase of every frame: the player's input.
    virtual void input(Runtime& runtime) = 0;
    // After every frame: samples the monsters and says how the game stands.
    virtual GameOutcome observe(Runtime& runtime) = 0;
    // The longest game time this game in which a patrolling monster got nowhere: it stayed
    // within kStallReach of one place while on its way to a waypoint.
    virtual double longestStall() const = 0;
    // After the game: how many pictures were found of how many, and where the player was.
    virtual void describe(Runtime& runtime, struct BatchGame& game) = 0;
};

// A patrolling monster that gets nowhere for this long is jammed.
inline constexpr double kJamSeconds = 10.0;
// Moving less than this far counts as getting nowhere.
inline constexpr float kStallReach = 0.5f;

void registerBatchProbe(std::function<std::unique_ptr<BatchProbe>()> factory);

struct BatchGame {
    uint64_t seed = 0;
    GameOutcome outcome = GameOutcome::Playing;  // Playing: the time ran out
    double seconds = 0;
    double longestStall = 0;
    double peakMegabytes = 0;
    int picturesFound = -1;   // -1: the game does not tell
    int picturesNeeded = -1;
    std::string place;        // the room the player was in at the end ("" when unnamed)
};

struct BatchResult {
    std::vector<BatchGame> games;
    double baselineMegabytes = 0;  // the highest peak of the games within the first hour
    double boundMegabytes = 0;     // what later games may reach
    int jammed = 0;
    int overBound = 0;
    bool ok() const { return jammed == 0 && overBound == 0; }
};

// Makes the player of one game: a fresh one for every game, so nothing carries over.
using AgentFactory = std::function<std::unique_ptr<InputAgent>()>;

// Plays the games of `cl` (scene, games, seconds, seed, player, settings), calling `onGame`
// after each; with `newAgent`, its agents play in place of the walker. False (with a line
// on stderr) when the level cannot be played at all.
bool playBatch(const CommandLine& cl, BatchResult& result, const std::function<void(const BatchGame&)>& onGame,
               const AgentFactory& newAgent = {});
// The line of one game, as runBatch prints it (no newline).
std::string batchGameLine(const BatchGame& game);

// Plays and prints; returns the exit code.
int runBatch(const CommandLine& cl);

}  // namespace gloam
