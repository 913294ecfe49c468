/*
 * Turns the program's arguments into a CommandLine, or into one error message, and holds the help
 * and version texts. parseCommandLine reads the options left to right, checking each value as it
 * comes, and then checks which options may stand together. The small parsers accept a text only
 * when all of it is a valid value. Nothing is run or opened here; the result is what the rest of
 * the program acts on.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gloam {
namespace {

// The end test refuses trailing text such as "1.5x", and isfinite refuses "inf" and "nan", which
// strtod itself accepts. On failure out may still have been written, so callers must look at the
// result first.
bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars takes no sign or leading blank for an unsigned number, so "-1", "+1" and " 1" are
// refused, as is a number too large for 64 bits.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x" fails on its empty half
// and "10x20x30" on the second 'x'. w and h are written only once both halves are good.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(s.substr(0, x), a) || !parseUnsigned(s.substr(x + 1), b)) return false;
    // Checked while the numbers are still 64 bits wide, so the casts below cannot overflow.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

// The defaults and limits named in this text are copies of values held in code, such as the range
// of --bot-skill, and must be changed along with them. It is a raw string, so line breaks and
// blanks print as they stand.
std::string usageText() {
    // This is the default folder, joined in near the end of the text. A --data-dir on the same
    // command line does not show here.
    const std::string dataDir = defaultDataDir();
    return R"(usage: gloam [options]
  (no options)            play from the start scene in a window
  --scene NAME            start at that scene (a scene name, or the path of a scene file)
  --touch                 on-screen touch controls; the mouse acts as a finger
  --headless              simulate without window or sound (needs --seconds or --replay)
  --seconds S             simulate S seconds of game time, then stop
  --seed N                random seed (default 1)
  --step DT               fixed frame time of a headless run (default 1/60 s)
  --input FILE            feed a timed input script
  --dump-state FILE       at the end, write the whole scene state as JSON
  --screenshot FILE.png   render the last frame to a PNG (needs a display or Xvfb)
  --size WxH              window or screenshot size (default 1280x720)
  --data-dir DIR          where the settings store, the log and the last game's recording live
  --set KEY=VALUE         write a settings-store key before the first scene loads (an int,
                          a number with a point, else a string): --set EnemyMode=2
  --games N               with --headless: N games of the scene one after another, seeds N,
                          N+1, ...; each ends caught, won or at --seconds. One line a game
                          (seed, outcome, time, the room of a catch, pictures found, longest
                          monster stall, peak memory); exit
                          code 1 when a monster jammed or memory grew past its bound
  --player idle|walk      in those games the player stands still or wanders (default walk)
  --replay FILE           play a recorded game again (windowed or headless); every game is
                          recorded to DATA_DIR/last-game.replay
  --bot                   with --headless: a bot plays, through the same inputs a person uses
  --bot-skill K           the bot's skill, 0..1 (default 0.5): reaction time, sight in the dark
                          With --games, the bot plays N games on every difficulty and monster
                          group (or the ones --set GameDifficulty=D / EnemyMode=G pick), one
                          line a game, then the balance table: games, win rate, median time
                          to win, mean pictures found, the rooms of the catches
  --balance FILE...       the balance table of the game lines in these files (the output of
                          bot batches run side by side, '-' for standard input)
  --validate [FILE|DIR]...  check scene, template and services files (default: every
                          shipped one); prints each error and warning as
                          file:line:column: message, then a count of each; exit code 1
                          when a file would be refused
  --version               show the version
  --help                  show this text

input script: one event a line, "TIME COMMAND ARGS", time in seconds since the start, # comments
  axis NAME VALUE         set a virtual axis (held until changed)
  button NAME             a virtual button down in exactly one frame
  touch ID down|move|up X Y   a finger, pixels from the bottom-left corner
  mouse X Y               move the mouse
  click X Y               primary button press and release at that point
  key NAME                a key down in one frame
  call TYPE OPERATION [ARG...]              on the first active component of that type
  call OBJECT/PATH TYPE OPERATION [ARG...]  on the component of that object
                          one word an argument, as in a scene file: 3, 0.5, true, "two words",
                          an enumeration name, an object path
  names with blanks are quoted: axis "Mouse X" 1

files: the settings store )" + dataDir + R"(/settings.db and the log )" + dataDir + R"(/gloam.log
  (the runs before in gloam.log.1 to gloam.log.3; --data-dir DIR puts both in DIR)
)";
}

// The line break is part of the text.
std::string versionText() { return std::string("gloam ") + GLOAM_VERSION + "\n"; }

// Tries the XDG data folder, then its usual place under the home folder. An empty variable counts
// as unset; without that test an empty HOME would lead to a path at the root of the file system.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gloam";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/gloam";
    // With neither variable set, a folder relative to the working directory is used.
    return "gloam-data";
}

// Stops at the first problem: error then holds one message and the result is empty. On success
// error is left untouched. When an option with a single value is given twice the later one wins,
// while --set, --validate and --balance add to their lists.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that starts with a dash, so "--seconds
        // -1" reaches the range check and gets its message. Moving i on keeps the loop from
        // reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The reference a stays valid, since args itself does not change.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--version") cl.version = true;
        else if (a == "--headless") cl.headless = true;
        else if (a == "--balance") {
            cl.balance = true;
            // Searching backwards from position 0 can only match at the start, so this asks
            // whether the argument begins with "--". "--balance a.txt - --touch" takes "a.txt" and
            // "-" and leaves "--touch" to the loop.
            while (i + 1 < args.size() && (args[i + 1] == "-" || args[i + 1].rfind("--", 0) != 0))
                cl.balanceFiles.push_back(args[++i]);
            if (cl.balanceFiles.empty()) {
                error = "--balance takes the files of one or more bot batches ('-' for standard input)";
                return std::nullopt;
            }
        } else if (a == "--validate") {
            // Unlike --balance, an empty list is accepted here and is passed on to runValidate as
            // it is.
            cl.validate = true;
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) cl.validatePaths.push_back(args[++i]);
        }
        else if (a == "--touch") cl.touch = true;
        else if (a == "--scene") { if (!value(cl.scene)) return std::nullopt; }
        else if (a == "--input") { if (!value(cl.inputFile)) return std::nullopt; }
        else if (a == "--dump-state") { if (!value(cl.dumpStateFile)) return std::nullopt; }
        else if (a == "--screenshot") { if (!value(cl.screenshotFile)) return std::nullopt; }
        else if (a == "--data-dir") { if (!value(cl.dataDir)) return std::nullopt; }
        else if (a == "--replay") { if (!value(cl.replayFile)) return std::nullopt; }
        else if (a == "--bot") cl.bot = true;
        else if (a == "--bot-skill") {
            double k = 0;
            if (!value(v)) return std::nullopt;
            // Both ends are allowed: 0 and 1 pass, 1.01 does not.
            if (!parseDouble(v, k) || k < 0 || k > 1) {
                error = "--bot-skill takes a number from 0 to 1, not '" + v + "'";
                return std::nullopt;
            }
            cl.botSkill = static_cast<float>(k);
            // Giving a skill also asks for the bot, so the checks on --bot after the loop hold for
            // --bot-skill alone.
            cl.bot = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!parseDouble(v, s) || s < 0) {
                error = "--seconds takes a number of seconds >= 0, not '" + v + "'";
                return std::nullopt;
            }
            // Kept as an optional so that 0 differs from "not given": "--headless --seconds 0" is
            // accepted and simulates no frames, while "--headless" alone is refused below.
            cl.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // Parsed straight into the result; on failure the whole CommandLine is dropped, so a
            // bad seed does not get out.
            if (!parseUnsigned(v, cl.seed)) {
                error = "--seed takes a whole number >= 0, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--step") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            // Zero is refused because the number of frames is found by dividing by the step.
            if (!parseDouble(v, s) || s <= 0 || s > 1) {
                error = "--step takes a frame time in seconds, 0 < DT <= 1, not '" + v + "'";
                return std::nullopt;
            }
            cl.step = static_cast<float>(s);
        } else if (a == "--games") {
            uint64_t n = 0;
            if (!value(v)) return std::nullopt;
            // The upper limit also keeps the cast to int below in range.
            if (!parseUnsigned(v, n) || n < 1 || n > 10000000) {
                error = "--games takes a number of games, 1..10000000, not '" + v + "'";
                return std::nullopt;
            }
            cl.games = static_cast<int>(n);
        } else if (a == "--player") {
            if (!value(v)) return std::nullopt;
            if (v != "idle" && v != "walk") {
                error = "--player takes idle or walk, not '" + v + "'";
                return std::nullopt;
            }
            // Only batch games read this, where it is handed to the probe at the start of each
            // game.
            cl.walk = v == "walk";
        } else if (a == "--set") {
            if (!value(v)) return std::nullopt;
            const size_t eq = v.find('=');
            // A key is required but a value is not: "=2" is refused, while "Name=" passes and
            // stores an empty string.
            if (eq == std::string::npos || eq == 0) {
                error = "--set takes KEY=VALUE, not '" + v + "'";
                return std::nullopt;
            }
            // Cut at the first '=', so "A=b=c" gives the key "A" and the value "b=c". The type of
            // the value is decided later, in applySettings.
            cl.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            if (!parseSize(v, cl.width, cl.height)) {
                error = "--size takes WIDTHxHEIGHT in pixels (16..16384), not '" + v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    if (cl.help || cl.version) return cl;  // nothing else is checked when only text is asked for
    // The checks from here on run after all options are read, so the order in which they were
    // typed does not matter.
    if (!cl.replayFile.empty() && !cl.inputFile.empty()) {
        error = "--replay plays the recorded input; it takes no --input";
        return std::nullopt;
    }
    // The bot feeds live input to a headless game, and a replay already has its input. Either
    // conflict gives the same message.
    if (cl.bot && (!cl.headless || !cl.replayFile.empty())) {
        error = "--bot plays a new headless game; it needs --headless and takes no --replay";
        return std::nullopt;
    }
    // A headless game has no window to close, so its length must be given. A replay is exempt
    // because it ends with its recording.
    if (cl.headless && !cl.seconds && cl.replayFile.empty()) {
        error = "--headless needs --seconds S";
        return std::nullopt;
    }
    // Without this check runApp would pass over the batch and open a window. A missing --seconds
    // needs no test here, as the check above has already refused it for a headless game.
    if (cl.games > 0 && !cl.headless) {
        error = "--games plays headless: add --headless --seconds S";
        return std::nullopt;
    }
    // A batch does not load an input script, so one given here would have no effect.
    if (cl.games > 0 && !cl.inputFile.empty()) {
        error = "--games plays with its own walker; it takes no --input script";
        return std::nullopt;
    }
    // Needed because runApp tests for a replay before a batch and would play the recording,
    // leaving --games without effect.
    if (cl.games > 0 && !cl.replayFile.empty()) {
        error = "--games plays new games; it takes no --replay";
        return std::nullopt;
    }
    return cl;
}

}  // namespace gloam
