#pragma once
// Runs the game as the command line asks: validate, headless, or in a window.

#include "platform/app/CommandLine.h"

namespace gloam {

// The scene the application opens first when no --scene is given.
inline constexpr const char* kStartSceneName = "Start";
// The recording of the last game played, in the data folder.
inline constexpr const char* kLastGameFile = "last-game.replay";

// Returns the process exit code.
int runApp(const CommandLine& cl);
int runValidate();
int runHeadless(const CommandLine& cl);
int runWindowed(const CommandLine& cl);
// Plays the recording named by --replay, headless or in a window.
int runReplay(const CommandLine& cl);

}  // namespace gloam
