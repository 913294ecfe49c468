#pragma once
// Runs the game as the command line asks: validate, headless, or in a window.

#include "platform/app/CommandLine.h"

#include <string>

namespace gloam {

// The scene the application opens first when no --scene is given.
inline constexpr const char* kStartSceneName = "Start";
// The recording of the last game played, in the data folder.
inline constexpr const char* kLastGameFile = "last-game.replay";

class Runtime;

// The data folder the command line names, else the default one.
std::string dataDirOf(const CommandLine& cl);
// Makes the folder; false (with a line on stderr) when it cannot.
bool prepareDataDir(const std::string& dir);

// Writes the --set keys into the runtime's settings store.
void applySettings(const CommandLine& cl, Runtime& runtime);

// Something that plays in place of a person (the bot). In the input phase of every frame,
// after the script and before the recording, it puts its input into the input model, so a
// recording of its game replays like any other.
class InputAgent {
public:
    virtual ~InputAgent() = default;
    virtual void feed(Runtime& runtime) = 0;
    // One line on how the game went, printed when the run ends.
    virtual std::string summary() const = 0;
};

// Returns the process exit code. `agent`, when given, plays a headless game.
int runApp(const CommandLine& cl, InputAgent* agent = nullptr);
int runHeadless(const CommandLine& cl, InputAgent* agent = nullptr);
int runWindowed(const CommandLine& cl);
// Plays the recording named by --replay, headless or in a window.
int runReplay(const CommandLine& cl);

}  // namespace gloam
