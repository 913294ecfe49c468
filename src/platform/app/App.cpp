#include "platform/app/App.h"

#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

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
    for (const std::string& name : names) {
        std::vector<DocError> errors;
        if (!runtime.scenes().validate(name, errors)) {
            ++bad;
            for (const auto& e : errors) std::printf("%s\n", e.text().c_str());
            if (errors.empty()) std::printf("%s: refused\n", sceneFilePath(name).c_str());
        }
    }
    std::printf("validate: %zu scenes, %d refused\n", names.size(), bad);
    return bad == 0 ? 0 : 1;
}

int runHeadless(const CommandLine& cl) {
    const std::string dataDir = dataDirOf(cl);
    if (!prepareDataDir(dataDir)) return 2;
    InputScript script;
    if (!cl.inputFile.empty()) {
        std::vector<std::string> errors;
        if (!script.load(cl.inputFile, errors)) {
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
    }
    Runtime runtime({dataDir, cl.seed});
    const std::string scene = cl.scene.empty() ? kStartSceneName : cl.scene;
    std::vector<DocError> errors;
    if (!runtime.scenes().loadNow(scene, &errors)) {
        std::fprintf(stderr, "gloam: cannot start at scene '%s'\n", scene.c_str());
        return 2;
    }
    runtime.setInputHook([&script](Runtime& rt) { script.apply(rt); });
    // Whole frames of the fixed step until the requested game time has been simulated.
    const double seconds = cl.seconds.value_or(0.0);
    const auto frames = static_cast<uint64_t>(std::llround(seconds / cl.step));
    for (uint64_t i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.step(cl.step);
    log::info("run", "headless run ended after {} frames ({:.3f} s of run time)", runtime.time().frameCount,
              runtime.time().unscaledTime);
    if (!cl.dumpStateFile.empty() && !writeStateDump(runtime, cl.dumpStateFile)) return 2;
    return 0;
}

int runApp(const CommandLine& cl) {
    if (cl.validate) return runValidate();
    if (cl.headless) return runHeadless(cl);
    std::fprintf(stderr, "gloam: the window is not available in this build yet; use --headless --seconds S\n");
    return 2;
}

}  // namespace gloam
