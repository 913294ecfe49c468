#pragma once
// `gloam --headless --scene NAME --games N --seconds S --bot`: the bot plays N seeded games
// on every difficulty and monster group of the level (or only those that --set
// GameDifficulty=D / EnemyMode=G fix), a fresh bot for every game, one line a game, then
// the balance table. `gloam --balance FILE...` makes the table from the lines of batches
// that ran side by side.

#include "platform/app/CommandLine.h"

namespace gloam {

// Returns the exit code: 0, 1 when a monster jammed or memory grew past its bound, 2 when the
// level cannot be played.
int runBotBatch(const CommandLine& cl);
// Returns 0, or 2 when a file cannot be read or holds no game lines.
int runBalance(const CommandLine& cl);

}  // namespace gloam
