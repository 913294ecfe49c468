#pragma once
// Loading scenes by name, at once or asynchronously. Only one scene plays at a time: a new
// scene replaces the old one at the end of a frame, and every object, component and
// routine of the old scene ends. The time scale, the settings store and the assets outlast
// the load. A name that is no scene is refused with a log line; the current scene stays.

#include "platform/scene/Document.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gloam {

class Runtime;
class Scene;
class SceneService;

class AsyncLoad {
public:
    float progress() const { return m_progress; }  // 0..1
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    const std::string& sceneName() const { return m_name; }

private:
    friend class SceneManager;
    std::string m_name;
    std::string m_file;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
    int m_stage = 0;
    double m_milliseconds = 0;  // spent reading and building so far
    std::unique_ptr<DocNode> m_document;
};

class SceneManager {
public:
    using ServiceFactory = std::function<std::unique_ptr<SceneService>(Scene&)>;
    // Modules (physics, navigation, interface) add the services every scene gets.
    static void registerServiceFactory(ServiceFactory factory);

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    Scene* active() const { return m_active.get(); }

    // Replaces the scene at the end of this frame. False (and a log line) when no such scene.
    bool loadScene(const std::string& nameOrPath);
    // Reads and builds over the next frames, then replaces at the end of a frame.
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& nameOrPath);
    // Loads now, outside a frame (start-up, tests). False with the errors when refused.
    bool loadNow(const std::string& nameOrPath, std::vector<DocError>* errors = nullptr);
    // Builds a scene from text now (tests and tools), replacing the current one.
    bool loadFromText(const std::string& text, const std::string& name, std::vector<DocError>* errors = nullptr);
    // An empty scene, replacing the current one (tests that build objects in code).
    Scene& loadEmpty(const std::string& name);

    // Checks one scene file without touching the playing scene: false with the errors when
    // it would be refused; its warnings go to `warnings` (or the log when it is null).
    bool validate(const std::string& nameOrPath, std::vector<DocError>& errors,
                  std::vector<DocError>* warnings = nullptr);

    // End of frame: carries out a pending load.
    void processPending();
    // Frame start: advances asynchronous loads.
    void advanceAsync();

    bool exists(const std::string& nameOrPath) const;

private:
    bool buildAndSwap(const DocNode& document, const std::string& name, const std::string& file,
                      std::vector<DocError>* errors, std::chrono::steady_clock::time_point started);
    std::unique_ptr<Scene> build(const DocNode& document, const std::string& name, const std::string& file,
                                 std::vector<DocError>& errors, std::vector<DocError>* warnings = nullptr);
    // Logs "scene 'NAME' loaded in N ms": the time since `started` (less the old scene's
    // end) and `earlierMilliseconds` of work done in earlier frames.
    void swapTo(std::unique_ptr<Scene> scene, std::chrono::steady_clock::time_point started,
                double earlierMilliseconds = 0);
    static std::string nameOf(const std::string& nameOrPath);

    Runtime& m_runtime;
    std::unique_ptr<Scene> m_active;
    std::string m_pending;
    std::shared_ptr<AsyncLoad> m_async;
    std::unique_ptr<Scene> m_asyncBuilt;
};

}  // namespace gloam
