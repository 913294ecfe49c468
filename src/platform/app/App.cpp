/*
 * Carries out one run of the program, picked by runApp from the parsed command line: validation, a
 * replay, a batch, a headless game or a windowed one. The game modes here share one path: a
 * Runtime is built, services are configured, the first scene loads, an input hook is installed,
 * and the loop steps frames. Order matters before the first frame, because settings and the start
 * of the recording must be in place when the scene loads. After the last frame a played game saves
 * its recording, then writes the picture and state dump that were asked for. A run that cannot
 * start, or cannot write a requested output, returns 2.
 */
#include "platform/app/App.h"

#include "platform/app/BatchRun.h"
#include "platform/app/DisplaySettings.h"
#include "platform/app/FramePacer.h"
#include "platform/app/GameRecording.h"
#include "platform/app/InputScript.h"
#include "platform/app/ReplayWatch.h"
#include "platform/app/StateDump.h"
#include "platform/app/Validate.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/services/Services.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/UIEventSystem.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace gloam {
namespace {

// With no --input the script stays empty and that counts as success, so callers need no separate
// case. On failure the reasons are already on stderr and the caller only has to return its exit
// code.
bool loadScript(const CommandLine& cl, InputScript& script) {
    if (cl.inputFile.empty()) return true;
    std::vector<std::string> errors;
    if (script.load(cl.inputFile, errors)) return true;
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return false;
}

// Holds what runReplay needs to set up the same start: seed, scene, and whether the game was
// played by touch and in a window. The scene is stored resolved, so a run without --scene records
// the start scene's name rather than an empty one.
RecordingHeader recordingHeaderOf(const CommandLine& cl, bool windowed) {
    RecordingHeader h;
    h.seed = cl.seed;
    h.scene = cl.scene.empty() ? kStartSceneName : cl.scene;
    h.touch = cl.touch;
    h.windowed = windowed;
    return h;
}

// The recording starts before the first scene loads, so the store and the input model it
// keeps are those the scene's first hooks saw.
bool startScene(const CommandLine& cl, Runtime& runtime, InputScript& script, GameRecorder& recorder, bool windowed,
                InputAgent* agent = nullptr) {
    configureServices(runtime, assetsRoot(), dataDirOf(cl));
    const RecordingHeader header = recordingHeaderOf(cl, windowed);
    recorder.begin(runtime, header, &script);
    runtime.allowWatching(true);
    if (!runtime.scenes().loadNow(header.scene, nullptr)) {
        std::fprintf(stderr, "gloam: cannot start at scene '%s'\n", header.scene.c_str());
        return false;
    }
    // The order inside the hook matters: the recorder comes last so that it sees the input of both
    // the script and the agent. The hook holds references to the caller's script and recorder, so
    // both must outlive the stepping of the runtime.
    runtime.setInputHook([&script, &recorder, agent](Runtime& rt) {
        script.apply(rt);
        if (agent) agent->feed(rt);
        recorder.recordFrame(rt);
    });
    return true;
}

// A stretch the game asked to watch again in the frame just run, played from the
// recording before the game goes on. True when one was played.
template <class RecordingFn>
bool serveWatch(Runtime& runtime, RecordingFn recording, const CommandLine& cl, WindowBackend* window) {
    // A frame without a request ends here. The recording is passed in as a callable for that
    // reason: its text is only fetched once there is something to watch, not on every frame.
    std::optional<WatchRequest> request = runtime.takeWatchRequest();
    if (!request) return false;
    WatchOptions options;
    options.window = window;
    options.dataDir = dataDirOf(cl);
    if (window && !cl.screenshotFile.empty()) {
        const std::filesystem::path shot(cl.screenshotFile);
        // Drops the extension and keeps the folder: "out/shot.png" gives the stem "out/shot".
        options.screenshotStem = (shot.parent_path() / shot.stem()).string();
    }
    watchAgain(recording(), *request, options);
    return true;
}

// Called once the frames are over. A failed save adds no log line here and does not change the
// run's exit code.
void keepRecording(const GameRecorder& recorder, const std::string& dataDir) {
    const std::string path = dataDir + "/" + kLastGameFile;
    if (recorder.save(path)) log::info("replay", "{} frames recorded to {}", recorder.frames(), path);
}

// Returns null after a line on stderr, and the callers then end with exit code 2. The defaults for
// scale and shadows serve the replay, which does not read the display settings.
std::unique_ptr<WindowBackend> openWindow(const CommandLine& cl, bool touch, bool hidden, float renderScale = 1.0f,
                                          std::optional<ShadowQuality> shadows = std::nullopt) {
    WindowOptions options;
    options.width = cl.width;
    options.height = cl.height;
    options.touchMode = touch;
    options.hidden = hidden;
    options.renderScale = renderScale;
    options.shadowQuality = shadows;
    WindowFailure failure = WindowFailure::None;
    std::string reason;
    std::unique_ptr<WindowBackend> window = WindowBackend::create(options, &failure, &reason);
    if (!window && failure == WindowFailure::NoDisplay) {
        std::fprintf(stderr, "gloam: no display to open a window on (%s); use --headless --seconds S to run without one\n",
                     reason.c_str());
    } else if (!window) {
        std::fprintf(stderr, "gloam: no window could be opened (no display or no OpenGL 3.3); "
                             "use --headless --seconds S to run without one\n");
    }
    return window;
}

// Whole frames of the fixed step until the requested game time has been simulated.
template <class StopFn>
void runFixedFrames(const CommandLine& cl, Runtime& runtime, StopFn stop) {
    // Rounded, not truncated: the step is a float, so 10 s at 1/60 s can come out just under 600,
    // and truncation would lose the last frame. Without --seconds the count is 0.
    const auto frames = static_cast<uint64_t>(std::llround(cl.seconds.value_or(0.0) / cl.step));
    // The stop callable is asked before each frame, after the count and the quit request. Callers
    // also use it for work between frames, such as serving a watch request.
    for (uint64_t i = 0; i < frames && !runtime.quitRequested() && !stop(); ++i) runtime.step(cl.step);
}

// The most memory the process has held (VmHWM), in megabytes; 0 where the system does not say.
double peakMegabytes() {
    // This file exists on Linux; where it cannot be opened the result is 0 rather than an error.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1) break;
    std::fclose(f);
    // The system reports kB, so 63488 becomes 62 MB. If no line matched, this is still 0.
    return kilobytes / 1024.0;
}

}  // namespace

// An empty dataDir stands for "not given", so every reader that needs the real folder goes through
// here.
std::string dataDirOf(const CommandLine& cl) { return cl.dataDir.empty() ? defaultDataDir() : cl.dataDir; }

bool prepareDataDir(const std::string& dir) {
    std::error_code ec;
    // The error_code form reports through ec instead of throwing. A folder that already exists is
    // no error, so repeated runs pass.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gloam: cannot create the data folder %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// The type of each key is chosen from the look of its text: first int, then float, else string.
// Pairs are written in command-line order.
void applySettings(const CommandLine& cl, Runtime& runtime) {
    SettingsStore& store = runtime.settings();
    for (const auto& [key, text] : cl.settings) {
        long long i = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        double d = 0;
        char* dEnd = nullptr;
        // The whole text must be a number that fits 32 bits. "2" is stored as an int; "2x" and
        // "3000000000" fail here and, having no point, end up as strings.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && i >= INT32_MIN && i <= INT32_MAX) {
            // A point is required, so "0.5" becomes a float while "1e5" stays a string. The
            // assignment to d must come before the comma, since the end pointer it sets is tested
            // right after. The size limit lies just below the largest float and keeps the cast
            // below in range.
            store.setInt(key, static_cast<int>(i));
        } else if (text.find('.') != std::string::npos && (d = std::strtod(text.c_str(), &dEnd), *dEnd == '\0') &&
                   std::isfinite(d) && std::abs(d) <= 3.4e38) {
            store.setFloat(key, static_cast<float>(d));
        } else {
            store.setString(key, text);
        }
    }
}

// Plays a game at the fixed step with no backend, so its pace does not depend on the clock.
// Returns 2 when the folder, script, scene or state dump fails, else 0.
int runHeadless(const CommandLine& cl, InputAgent* agent) {
    const std::string dataDir = dataDirOf(cl);
    InputScript script;
    if (!prepareDataDir(dataDir) || !loadScript(cl, script)) return 2;
    Runtime runtime({dataDir, cl.seed});
    // The settings must be written before startScene, which begins the recording with the store as
    // it stands and then loads the scene that may read them.
    applySettings(cl, runtime);
    if (cl.touch) runtime.input().pinMode(InputMode::Touch);
    GameRecorder recorder;
    if (!startScene(cl, runtime, script, recorder, false, agent)) return 2;
    // The callable always answers false, so only the frame count or a quit request ends the run.
    // It is there to serve watch requests, with no window to show them in.
    runFixedFrames(cl, runtime, [&] {
        serveWatch(runtime, [&] { return recorder.text(); }, cl, nullptr);
        return false;
    });
    log::info("run", "headless run ended after {} frames ({:.3f} s of run time)", runtime.time().frameCount,
              runtime.time().unscaledTime);
    if (agent) std::printf("%s\n", agent->summary().c_str());
    keepRecording(recorder, dataDir);
    // The recording is already saved at this point, so a failed dump costs only the exit code.
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) return 2;
    return 0;
}

// With --seconds the window shows a run of fixed steps; without it the loop follows the real clock
// until the game quits or the window closes.
int runWindowed(const CommandLine& cl) {
    const std::string dataDir = dataDirOf(cl);
    InputScript script;
    if (!prepareDataDir(dataDir) || !loadScript(cl, script)) return 2;
    Runtime runtime({dataDir, cl.seed});
    applySettings(cl, runtime);
    UIEventSystem::setMouseIsFinger(cl.touch);
    // With --touch the game plays as on a phone whatever is pressed; otherwise the input
    // mode follows the device used last.
    if (cl.touch) runtime.input().pinMode(InputMode::Touch);
    // Read once, before the first frame.
    const DisplaySettings display = DisplaySettings::read(runtime.settings());
    // A timed run that only wants its picture needs no window on the screen.
    std::unique_ptr<WindowBackend> window =
        openWindow(cl, cl.touch, !cl.screenshotFile.empty() && cl.seconds.has_value(), display.renderScale,
                   display.shadowQuality);
    if (!window) return 2;
    // The runtime gets a plain pointer while this function keeps ownership, so the window must
    // stay alive as long as the runtime may use it.
    runtime.setBackend(window.get());
    if (display.frameCap > 0)
        log::info("window", "the 3-D view at {:.0f}% of the window's resolution; at most {} frames a second",
                  display.renderScale * 100.0f, display.frameCap);
    else
        log::info("window", "the 3-D view at {:.0f}% of the window's resolution; no cap on frames a second",
                  display.renderScale * 100.0f);
    GameRecorder recorder;
    if (!startScene(cl, runtime, script, recorder, true)) return 2;
    if (cl.seconds) {
        // A timed run steps the fixed frame time, as a headless run does, so it repeats.
        runFixedFrames(cl, runtime, [&] {
            serveWatch(runtime, [&] { return recorder.text(); }, cl, window.get());
            // Closing the window ends a timed run early; the recording and the requested outputs
            // are still written.
            return window->closeRequested();
        });
    } else {
        using Clock = std::chrono::steady_clock;
        FramePacer pacer(display.frameCap);
        // Taken after the scene has loaded, so the loading time is not part of the first frame's
        // step.
        auto last = Clock::now();
        while (!runtime.quitRequested() && !window->closeRequested()) {
            auto now = Clock::now();
            // Measured from the start of the previous round, so it includes that round's step and
            // the pacer's wait. A cap of 30 frames a second therefore gives steps of about 0.033
            // s, and game time keeps up with real time.
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            runtime.step(dt);
            // The time spent watching is no frame time of the game's.
            if (serveWatch(runtime, [&] { return recorder.text(); }, cl, window.get())) last = Clock::now();
            pacer.wait();
        }
    }
    keepRecording(recorder, dataDir);
    int rc = 0;
    // The picture and the dump are tried independently: one failing does not stop the other, and
    // either turns the exit code into 2. The picture needs the window, so it is saved before the
    // backend is taken away.
    if (!cl.screenshotFile.empty() && !window->saveScreenshot(cl.screenshotFile)) rc = 2;
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) rc = 2;
    // The window was declared after the runtime and so is destroyed first; the runtime must let go
    // of the pointer before that.
    runtime.setBackend(nullptr);
    log::info("window", "peak memory {:.1f} MB", peakMegabytes());
    return rc;
}

// Steps a fresh runtime through the recorded frames, with seed, scene and touch mode taken from
// the recording and not from the command line. Nothing is recorded here, so replaying does not
// overwrite the last game's file.
int runReplay(const CommandLine& cl) {
    GameReplay replay;
    std::vector<std::string> errors;
    if (!replay.load(cl.replayFile, errors)) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    const RecordingHeader& header = replay.header();
    // The replay keeps its store in memory: it starts from the recorded one and leaves the
    // player's own store as it is.
    Runtime runtime({"", header.seed});
    std::unique_ptr<WindowBackend> window;
    if (!cl.headless) {
        // Asking for a screenshot hides the window, and the loop below then also skips the
        // waiting.
        window = openWindow(cl, header.touch, !cl.screenshotFile.empty());
        if (!window) return 2;
        runtime.setBackend(window.get());
    }
    // The same setting the recorded run had: runWindowed turns it on with --touch, while a
    // headless run does not touch it.
    UIEventSystem::setMouseIsFinger(header.touch && header.windowed);
    configureServices(runtime, assetsRoot(), dataDirOf(cl));
    // Must come before the scene loads, at the point where startScene begins the recording, so the
    // scene's first hooks find the recorded start.
    replay.prepare(runtime);
    runtime.allowWatching(true);
    if (!runtime.scenes().loadNow(header.scene, nullptr)) {
        std::fprintf(stderr, "gloam: cannot start the replay at scene '%s'\n", header.scene.c_str());
        return 2;
    }
    // The recorded input takes the place of script, agent and recorder. The hook refers to the
    // local replay, which must outlive the stepping.
    runtime.setInputHook([&replay](Runtime& rt) { replay.applyFrame(rt); });
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    for (uint64_t i = 0; i < replay.frames() && !runtime.quitRequested(); ++i) {
        if (window && window->closeRequested()) break;
        // The recorded frame time is used rather than a measured one, so each step advances the
        // game by the amount it did when played.
        const float dt = replay.nextFrameTime();
        runtime.step(dt);
        // After a watched stretch the schedule starts again from now; otherwise the frames that
        // follow would rush to make up the time spent watching.
        if (serveWatch(runtime, [&] { return replay.source(); }, cl, window.get())) due = Clock::now();
        // In a window the game is watched at the pace it was played.
        if (window && cl.screenshotFile.empty()) {
            // The due time adds up from frame to frame instead of sleeping a whole dt each time.
            // If a 16 ms frame took 5 ms to step, the sleep is about 11 ms, and a late frame is
            // made up by shorter sleeps after it.
            due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(dt));
            std::this_thread::sleep_until(due);
        }
    }
    log::info("replay", "{} of {} recorded frames of '{}' played from {}", runtime.time().frameCount, replay.frames(),
              header.scene, cl.replayFile);
    int rc = 0;
    if (window && !cl.screenshotFile.empty() && !window->saveScreenshot(cl.screenshotFile)) rc = 2;
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) rc = 2;
    runtime.setBackend(nullptr);
    return rc;
}

// The order of the tests decides between options given together: validation comes first, and a
// replay is tested before headless because it may be headless itself. Only runHeadless receives
// the agent.
int runApp(const CommandLine& cl, InputAgent* agent) {
    if (cl.validate) return runValidate(cl.validatePaths);
    if (!cl.replayFile.empty()) return runReplay(cl);
    if (cl.headless && cl.games > 0) {
        CommandLine batch = cl;
        // The copy carries the resolved folder, because playBatch uses cl.dataDir as it stands and
        // does not fall back to the default.
        batch.dataDir = dataDirOf(cl);
        if (!prepareDataDir(batch.dataDir)) return 2;
        return runBatch(batch);
    }
    if (cl.headless) return runHeadless(cl, agent);
    return runWindowed(cl);
}

}  // namespace gloam
