/*
 * Owns the parts of one game process and moves them on by one frame per call of step. With a data
 * folder the constructor opens the log before the settings store, then reads brightness and
 * bindings from that store; services and the scene manager come last, as both are handed this
 * Runtime. A frame settles the clock first, then input, the scene's phases, pending scene work,
 * drawing and the end of the input frame.
 */
#include "platform/core/Runtime.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Brightness.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/services/Services.h"
#include "platform/settings/SettingsStore.h"

#include <cmath>

namespace gloam {

Runtime::Runtime(RuntimeOptions options)
    : m_options(std::move(options)),
      m_random(m_options.seed),
      m_input(std::make_unique<Input>()),
      m_assets(std::make_unique<AssetStore>()),
      m_texts(std::make_unique<Texts>()) {
    if (m_options.dataDir.empty()) {
        m_settings = SettingsStore::openInMemory();
    } else {
        // The log first, so what opening the store finds is in the file too.
        log::openFile(m_options.dataDir + "/gloam.log");
        if (const std::string path = log::filePath(); !path.empty())
            log::info("log", "writing to {} (the {} runs before in {}.1 to {}.{})", path, log::kKeptRuns, path, path,
                      log::kKeptRuns);
        m_settings = SettingsStore::open(m_options.dataDir + "/settings.db");
        // Scene and template files parsed once are read back from the data folder after.
        setDocumentCacheDir(m_options.dataDir);
    }
    m_displayGamma = Brightness::read(*m_settings);
    m_input->bindings().load(*m_settings);
    m_services = std::make_unique<Services>(*this);
    m_scenes = std::make_unique<SceneManager>(*this);
}

Runtime::~Runtime() {
    // The scene goes first: its components may still use the store, the assets and the services.
    m_scenes.reset();
    m_services.reset();
    if (!m_options.dataDir.empty()) {
        // Closed only after the scene and services are gone, so lines logged during their teardown
        // still reach the file.
        log::closeFile();
        // The cache folder is process-wide, so it is cleared only if it is still the one this run
        // set.
        if (documentCacheDir() == m_options.dataDir) setDocumentCacheDir({});
    }
}

Scene* Runtime::scene() { return m_scenes->active(); }

void Runtime::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        log::warn("time", "time scale {} refused; it stays {}", scale, m_time.timeScale);
        return;
    }
    m_time.timeScale = scale;
}

void Runtime::setListenerVolume(float volume) {
    if (!std::isfinite(volume)) {
        log::warn("audio", "listener volume {} refused; it stays {}", volume, m_listenerVolume);
        return;
    }
    m_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

void Runtime::setDisplayGamma(float gamma) {
    if (!std::isfinite(gamma)) {
        log::warn("render", "brightness {} refused; it stays {}", gamma, m_displayGamma);
        return;
    }
    const float usable = Brightness::usable(gamma);
    if (usable != gamma)
        log::warn("render", "brightness {} is outside {}..{}; using {}", gamma, Brightness::kMin, Brightness::kMax, usable);
    m_displayGamma = usable;
}

bool Runtime::requestWatch(WatchRequest request) {
    if (!m_watchingAllowed) {
        log::warn("watch", "this run keeps no recording; there is nothing to watch again");
        return false;
    }
    m_watchRequest = std::move(request);
    return true;
}

std::optional<WatchRequest> Runtime::takeWatchRequest() {
    std::optional<WatchRequest> taken = std::move(m_watchRequest);
    // Moving from an optional leaves it engaged with a moved-from value; without the reset the
    // next call would return a hollow request.
    m_watchRequest.reset();
    return taken;
}

void Runtime::step(float dt) {
    // Infinity also lands here and becomes 0, not the maximum.
    if (!std::isfinite(dt) || dt < 0) {
        log::warn("time", "frame time {} is not a duration; this frame counts as 0", dt);
        dt = 0;
    } else if (dt > m_time.maximumDeltaTime) {
        // Frames between the maximum and one second are clamped without a log line.
        if (dt > 1.0f) log::warn("time", "frame time {:.3f} s clamped to {:.3f} s", dt, m_time.maximumDeltaTime);
        dt = m_time.maximumDeltaTime;
    }
    m_time.unscaledDeltaTime = dt;
    // At a time scale of 0 the scaled time stands still while unscaled time and frameCount go on,
    // so nextFrame waits still end in a paused game.
    m_time.deltaTime = dt * m_time.timeScale;
    m_time.unscaledTime += dt;
    m_time.time += m_time.deltaTime;
    ++m_time.frameCount;

    // Input.
    if (m_backend) m_backend->pollInput(*this);
    if (m_inputHook) m_inputHook(*this);
    m_scenes->advanceAsync();

    if (Scene* s = scene()) {
        // Routines started during this frame's hooks count from this frame, not the last.
        s->routines().setClock(m_time.time, m_time.frameCount);
        s->runBeforeFrame();
        // Fixed steps count scaled time, so a paused game simulates nothing.
        m_fixedAccumulator += m_time.deltaTime;
        int steps = 0;
        const double fixed = m_time.fixedDeltaTime;
        // Whole steps are taken out and the rest carries over: with a fixed step of 0.02, an
        // accumulated 0.05 runs two steps and leaves 0.01. The small slack keeps rounding from
        // delaying a step that is due.
        while (m_fixedAccumulator + 1e-9 >= fixed && steps < 8) {
            s->runFixedStep(static_cast<float>(fixed));
            m_fixedAccumulator -= fixed;
            ++steps;
        }
        // Reaching the cap drops the time still owed, so the simulation falls behind scaled time
        // instead of catching up in later frames.
        if (steps == 8) m_fixedAccumulator = 0;  // never spiral after a long frame
        s->runStarts();
        s->runUpdates();
        s->runRoutines(m_time.time, m_time.frameCount);
        s->runAfterUpdate();
        s->flushDestroys();
    }
    // Outside the scene block, so it runs even when no scene is active yet.
    m_scenes->processPending();
    if (m_backend) m_backend->present(*this);
    m_input->endFrame();
}

}  // namespace gloam
