#include "platform/app/App.h"

#include "platform/app/DisplaySettings.h"
#include "platform/app/FramePacer.h"
#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/services/Services.h"
#include "platform/ui/UIEventSystem.h"

#include <chrono>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace gloam {
namespace {

std::string dataDirOf(const CommandLine& cl) { return cl.dataDir.empty() ? defaultDataDir() : cl.dataDir; }

bool prepareDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gloam: cannot create the data folder %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool loadScript(const CommandLine& cl, InputScript& script) {
    if (cl.inputFile.empty()) return true;
    std::vector<std::string> errors;
    if (script.load(cl.inputFile, errors)) return true;
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return false;
}

bool startScene(const CommandLine& cl, Runtime& runtime, InputScript& script) {
    configureServices(runtime, assetsRoot(), dataDirOf(cl));
    const std::string scene = cl.scene.empty() ? kStartSceneName : cl.scene;
    if (!runtime.scenes().loadNow(scene, nullptr)) {
        std::fprintf(stderr, "gloam: cannot start at scene '%s'\n", scene.c_str());
        return false;
    }
    runtime.setInputHook([&script](Runtime& rt) { script.apply(rt); });
    return true;
}

// Whole frames of the fixed step until the requested game time has been simulated.
template <class StopFn>
void runFixedFrames(const CommandLine& cl, Runtime& runtime, StopFn stop) {
    const auto frames = static_cast<uint64_t>(std::llround(cl.seconds.value_or(0.0) / cl.step));
    for (uint64_t i = 0; i < frames && !runtime.quitRequested() && !stop(); ++i) runtime.step(cl.step);
}

}  // namespace

int runValidate() {
    log::setQuiet(true);
    std::vector<std::string> names = sceneNames();
    if (names.empty()) {
        std::fprintf(stderr, "gloam: no scene files found under %s/scenes\n", assetsRoot().c_str());
        return 1;
    }
    Runtime runtime;
    int bad = 0;
    // The language tables first, so the scenes below are read against the same tables.
    {
        std::vector<DocError> errors, warnings;
        runtime.texts().loadFolder(assetsRoot() + "/texts", errors);
        runtime.texts().check(errors, warnings);
        for (const auto& e : errors) std::printf("%s\n", e.text().c_str());
        for (auto w : warnings) {
            w.message = "warning: " + w.message;
            std::printf("%s\n", w.text().c_str());
        }
        std::printf("validate: %zu languages, %zu errors, %zu warnings\n", runtime.texts().names().size(),
                    errors.size(), warnings.size());
        if (!errors.empty()) ++bad;
    }
    for (const std::string& name : names) {
        std::vector<DocError> errors;
        if (!runtime.scenes().validate(name, errors)) {
            ++bad;
            for (const auto& e : errors) std::printf("%s\n", e.text().c_str());
            if (errors.empty()) std::printf("%s: refused\n", sceneFilePath(name).c_str());
        }
    }
    std::printf("validate: %zu scenes, %d refused\n", names.size(), bad);
    // The settings of the services, as the application reads them.
    const std::string servicesFile = assetsRoot() + "/services.yaml";
    if (std::filesystem::exists(servicesFile)) {
        ServiceSettings settings;
        std::vector<DocError> errors;
        loadServiceSettings(servicesFile, settings, errors);
        for (const auto& e : errors) std::printf("%s\n", e.text().c_str());
        if (!errors.empty()) ++bad;
    }
    return bad == 0 ? 0 : 1;
}

int runHeadless(const CommandLine& cl) {
    const std::string dataDir = dataDirOf(cl);
    InputScript script;
    if (!prepareDataDir(dataDir) || !loadScript(cl, script)) return 2;
    Runtime runtime({dataDir, cl.seed});
    if (cl.touch) runtime.input().pinMode(InputMode::Touch);
    if (!startScene(cl, runtime, script)) return 2;
    runFixedFrames(cl, runtime, [] { return false; });
    log::info("run", "headless run ended after {} frames ({:.3f} s of run time)", runtime.time().frameCount,
              runtime.time().unscaledTime);
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) return 2;
    return 0;
}

int runWindowed(const CommandLine& cl) {
    const std::string dataDir = dataDirOf(cl);
    InputScript script;
    if (!prepareDataDir(dataDir) || !loadScript(cl, script)) return 2;
    Runtime runtime({dataDir, cl.seed});
    UIEventSystem::setMouseIsFinger(cl.touch);
    // With --touch the game plays as on a phone whatever is pressed; otherwise the input
    // mode follows the device used last.
    if (cl.touch) runtime.input().pinMode(InputMode::Touch);
    WindowOptions options;
    options.width = cl.width;
    options.height = cl.height;
    options.touchMode = cl.touch;
    // Read once, before the first frame.
    const DisplaySettings display = DisplaySettings::read(runtime.settings());
    options.renderScale = display.renderScale;
    options.shadowQuality = display.shadowQuality;
    // A timed run that only wants its picture needs no window on the screen.
    options.hidden = !cl.screenshotFile.empty() && cl.seconds.has_value();
    WindowFailure failure = WindowFailure::None;
    std::string reason;
    std::unique_ptr<WindowBackend> window = WindowBackend::create(options, &failure, &reason);
    if (!window && failure == WindowFailure::NoDisplay) {
        std::fprintf(stderr, "gloam: no display to open a window on (%s); use --headless --seconds S to run without one\n",
                     reason.c_str());
        return 2;
    }
    if (!window) {
        std::fprintf(stderr, "gloam: no window could be opened (no display or no OpenGL 3.3); "
                             "use --headless --seconds S to run without one\n");
        return 2;
    }
    runtime.setBackend(window.get());
    if (display.frameCap > 0)
        log::info("window", "the 3-D view at {:.0f}% of the window's resolution, shadows {}; at most {} frames a second",
                  display.renderScale * 100.0f, shadowQualityName(display.shadowQuality), display.frameCap);
    else
        log::info("window", "the 3-D view at {:.0f}% of the window's resolution, shadows {}; no cap on frames a second",
                  display.renderScale * 100.0f, shadowQualityName(display.shadowQuality));
    if (!startScene(cl, runtime, script)) return 2;
    if (cl.seconds) {
        // A timed run steps the fixed frame time, as a headless run does, so it repeats.
        runFixedFrames(cl, runtime, [&] { return window->closeRequested(); });
    } else {
        using Clock = std::chrono::steady_clock;
        FramePacer pacer(display.frameCap);
        auto last = Clock::now();
        while (!runtime.quitRequested() && !window->closeRequested()) {
            auto now = Clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            runtime.step(dt);
            pacer.wait();
        }
    }
    int rc = 0;
    if (!cl.screenshotFile.empty() && !window->saveScreenshot(cl.screenshotFile)) rc = 2;
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) rc = 2;
    runtime.setBackend(nullptr);
    return rc;
}

int runApp(const CommandLine& cl) {
    if (cl.validate) return runValidate();
    if (cl.headless) return runHeadless(cl);
    return runWindowed(cl);
}

}  // namespace gloam
