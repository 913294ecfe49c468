#pragma once
// The run time of one game process: time, input, randomness, the settings store, the
// assets, the scene manager, and the frame. The frame order is:
//   input -> fixed physics steps (with their reports) -> start for the newly enabled ->
//   update -> timed routines -> deferred destroys and scene loads -> audio and drawing.

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/WatchRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gloam {

class AssetStore;
class Input;
class Scene;
class SceneManager;
class Services;
class SettingsStore;
class Texts;

// The real devices (window, drawing, sound output) or nothing, for headless runs.
class FrameBackend {
public:
    virtual ~FrameBackend() = default;
    // Pumps device events into the input model.
    virtual void pollInput(class Runtime&) {}
    // Plays sound and draws the frame.
    virtual void present(class Runtime&) {}
};

struct RuntimeOptions {
    std::string dataDir;        // settings store and log; empty = in-memory store, no log file
    uint64_t seed = 1;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Input& input() { return *m_input; }
    Random& random() { return m_random; }
    SettingsStore& settings() { return *m_settings; }
    AssetStore& assets() { return *m_assets; }
    // The texts of every language, read from the assets when first wanted.
    Texts& texts() { return *m_texts; }
    SceneManager& scenes() { return *m_scenes; }
    // The outside services (ads, purchases, sign-in, review, room, links); they outlast scenes.
    Services& services() { return *m_services; }
    // The scene being played, or nullptr before the first load.
    Scene* scene();
    const RuntimeOptions& options() const { return m_options; }

    // The game time scale; NaN or negative values are refused with a log line.
    void setTimeScale(float scale);
    float timeScale() const { return m_time.timeScale; }

    // Global listener volume 0..1 (the master volume the audio output applies).
    float listenerVolume() const { return m_listenerVolume; }
    void setListenerVolume(float volume);

    // The brightness of the 3-D view, a gamma exponent 1..2.5 (render/Brightness.h): taken from
    // the settings store when it opens; NaN is refused and values outside clamped, with a log line.
    float displayGamma() const { return m_displayGamma; }
    void setDisplayGamma(float gamma);

    // One whole frame of `dt` real seconds (clamped to a sane range with a log line).
    void step(float dt);
    // Called in the input phase of every frame (input scripts, tests).
    void setInputHook(std::function<void(Runtime&)> hook) { m_inputHook = std::move(hook); }
    void setBackend(FrameBackend* backend) { m_backend = backend; }
    FrameBackend* backend() const { return m_backend; }

    // Watching a stretch of this run again needs its recording; the application that keeps
    // one allows it. A request in a run that keeps none is refused with a log line.
    void allowWatching(bool allowed) { m_watchingAllowed = allowed; }
    bool watchingAllowed() const { return m_watchingAllowed; }
    bool requestWatch(WatchRequest request);
    // The request of this frame, taken once by the application after the frame.
    std::optional<WatchRequest> takeWatchRequest();

    void quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

private:
    RuntimeOptions m_options;
    Time m_time;
    Random m_random;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AssetStore> m_assets;
    std::unique_ptr<Texts> m_texts;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<SceneManager> m_scenes;
    std::function<void(Runtime&)> m_inputHook;
    FrameBackend* m_backend = nullptr;
    double m_fixedAccumulator = 0;
    float m_listenerVolume = 1.0f;
    float m_displayGamma = 1.0f;
    bool m_quitRequested = false;
    bool m_watchingAllowed = false;
    std::optional<WatchRequest> m_watchRequest;
};

}  // namespace gloam
