/*
 * Holds the active scene and replaces it by one built from a file, a text or nothing. loadScene
 * and loadSceneAsync only record a request; advanceAsync takes a staged load through parsing and
 * building, one stage a call, and processPending makes the swap. Each new scene goes through
 * swapTo, which ends the old one before waking the next, and a document that is refused leaves the
 * active scene alone. Services are made by factories shared between managers, run once the scene's
 * objects are built.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneFile.h"

#include <chrono>
#include <filesystem>

namespace gloam {
namespace {
using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}
std::vector<SceneManager::ServiceFactory>& factories() {
    static std::vector<SceneManager::ServiceFactory> f;
    return f;
}
}  // namespace

void SceneManager::registerServiceFactory(ServiceFactory factory) { factories().push_back(std::move(factory)); }

SceneManager::SceneManager(Runtime& runtime) : m_runtime(runtime) {}

SceneManager::~SceneManager() {
    m_asyncBuilt.reset();
    m_active.reset();
}

std::string SceneManager::nameOf(const std::string& nameOrPath) {
    // `levels/Cave.yaml` gives `Cave`. A plain name is returned untouched because stem() would cut
    // at its last dot, turning `Cave1.5` into `Cave1`.
    if (nameOrPath.find('/') == std::string::npos && nameOrPath.find(".yaml") == std::string::npos) return nameOrPath;
    return std::filesystem::path(nameOrPath).stem().string();
}

bool SceneManager::exists(const std::string& nameOrPath) const {
    std::error_code ec;
    // An empty name is ruled out first, which spares the log line sceneFilePath writes for it; any
    // other name it refuses becomes an empty path, which is no regular file.
    return !nameOrPath.empty() && std::filesystem::is_regular_file(sceneFilePath(nameOrPath), ec);
}

bool SceneManager::loadScene(const std::string& nameOrPath) {
    if (!exists(nameOrPath)) {
        log::error("scene", "no scene named '{}'; the current scene stays", nameOrPath);
        return false;
    }
    // A later request overwrites this one until processPending takes it. True means the file
    // exists, not that it will load.
    m_pending = nameOrPath;
    return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& nameOrPath) {
    auto op = std::make_shared<AsyncLoad>();
    op->m_name = nameOf(nameOrPath);
    op->m_file = sceneFilePath(nameOrPath);
    if (!exists(nameOrPath)) {
        log::error("scene", "no scene named '{}'; the current scene stays", nameOrPath);
        op->m_failed = true;
        op->m_done = true;
        return op;
    }
    m_async = op;
    // A scene already built for an earlier request is of no use once this one takes its place, so
    // it is freed now.
    m_asyncBuilt.reset();
    return op;
}

void SceneManager::advanceAsync() {
    if (!m_async || m_async->m_done) return;
    AsyncLoad& op = *m_async;
    std::vector<DocError> errors;
    const auto started = Clock::now();
    if (op.m_stage == 0) {
        ParsedDocument doc = parseDocumentFile(op.m_file);
        if (!doc.root) {
            for (const auto& e : doc.errors) log::error("scene", "{}", e.text());
            log::error("scene", "scene '{}' refused; the current scene stays", op.m_name);
            op.m_failed = op.m_done = true;
            // This may free the object `op` refers to when the caller kept no pointer to it, so
            // nothing touches `op` afterwards.
            m_async.reset();
            return;
        }
        op.m_document = std::move(doc.root);
        op.m_progress = 0.5f;
        op.m_stage = 1;
        // Only working time is added up, not the time between calls: 40 ms of parsing and 200 ms
        // of building reach swapTo as 240.
        op.m_milliseconds += millisecondsSince(started);
    } else if (op.m_stage == 1) {
        m_asyncBuilt = build(*op.m_document, op.m_name, op.m_file, errors);
        if (!m_asyncBuilt) {
            for (const auto& e : errors) log::error("scene", "{}", e.text());
            log::error("scene", "scene '{}' refused; the current scene stays", op.m_name);
            op.m_failed = op.m_done = true;
            m_async.reset();
            return;
        }
        op.m_progress = 0.9f;
        op.m_stage = 2;  // replaced at the end of this frame
        op.m_milliseconds += millisecondsSince(started);
    }
}

void SceneManager::processPending() {
    // A built staged load goes ahead of a pending name and clears it, so one call swaps at most
    // once.
    if (m_async && m_async->m_stage == 2 && m_asyncBuilt) {
        auto op = m_async;
        m_async.reset();
        m_pending.clear();
        op->m_progress = 1.0f;
        // Set before the swap, so code run by the waking scene already sees the load as done.
        op->m_done = true;
        op->m_document.reset();
        swapTo(std::move(m_asyncBuilt), Clock::now(), op->m_milliseconds);
        return;
    }
    if (m_pending.empty()) return;
    // Taken out before loading, because an object waking in the new scene may call loadScene; if
    // the name were cleared afterwards, that request would be lost.
    std::string name = std::move(m_pending);
    m_pending.clear();
    loadNow(name, nullptr);
}

bool SceneManager::loadNow(const std::string& nameOrPath, std::vector<DocError>* errors) {
    const auto started = Clock::now();
    std::string file = sceneFilePath(nameOrPath);
    if (!exists(nameOrPath)) {
        log::error("scene", "no scene named '{}'; the current scene stays", nameOrPath);
        if (errors) errors->push_back({file, {1, 1}, "no scene named '" + nameOrPath + "'"});
        return false;
    }
    ParsedDocument doc = parseDocumentFile(file);
    if (!doc.root) {
        for (const auto& e : doc.errors) log::error("scene", "{}", e.text());
        if (errors) errors->insert(errors->end(), doc.errors.begin(), doc.errors.end());
        log::error("scene", "scene '{}' refused; the current scene stays", nameOf(nameOrPath));
        return false;
    }
    return buildAndSwap(*doc.root, nameOf(nameOrPath), file, errors, started);
}

bool SceneManager::loadFromText(const std::string& text, const std::string& name, std::vector<DocError>* errors) {
    const auto started = Clock::now();
    ParsedDocument doc = parseDocument(text, name + ".yaml");
    if (!doc.root) {
        for (const auto& e : doc.errors) log::error("scene", "{}", e.text());
        if (errors) errors->insert(errors->end(), doc.errors.begin(), doc.errors.end());
        return false;
    }
    return buildAndSwap(*doc.root, name, name + ".yaml", errors, started);
}

Scene& SceneManager::loadEmpty(const std::string& name) {
    const auto started = Clock::now();
    auto scene = std::make_unique<Scene>(m_runtime, name);
    for (auto& f : factories())
        if (auto s = f(*scene)) scene->addService(std::move(s));
    swapTo(std::move(scene), started);
    return *m_active;
}

bool SceneManager::buildAndSwap(const DocNode& document, const std::string& name, const std::string& file,
                                std::vector<DocError>* errors, std::chrono::steady_clock::time_point started) {
    // A list of its own keeps errors the caller already had out of this load's log lines.
    std::vector<DocError> local;
    std::unique_ptr<Scene> scene = build(document, name, file, local);
    if (!scene) {
        for (const auto& e : local) log::error("scene", "{}", e.text());
        log::error("scene", "scene '{}' refused; the current scene stays", name);
        if (errors) errors->insert(errors->end(), local.begin(), local.end());
        return false;
    }
    swapTo(std::move(scene), started);
    return true;
}

std::unique_ptr<Scene> SceneManager::build(const DocNode& document, const std::string& name, const std::string& file,
                                           std::vector<DocError>& errors, std::vector<DocError>* warnings) {
    auto scene = std::make_unique<Scene>(m_runtime, name);
    scene->setBuilding(true);
    if (!buildScene(document, file, *scene, m_runtime.assets(), errors, warnings)) return nullptr;
    // Runs after the objects and settings are in place, so a factory can look at them; one that
    // returns null adds no service.
    for (auto& f : factories())
        if (auto s = f(*scene)) scene->addService(std::move(s));
    return scene;
}

void SceneManager::swapTo(std::unique_ptr<Scene> scene, std::chrono::steady_clock::time_point started,
                          double earlierMilliseconds) {
    // The old scene ends completely before the new one wakes.
    const auto ending = Clock::now();
    m_active.reset();
    // Taken off the total below. With 240 ms from earlier stages and 60 ms since `started`, 50 of
    // them spent here, the log says 250.
    const double endMilliseconds = millisecondsSince(ending);
    m_active = std::move(scene);
    // Routines started as the scene wakes and in its first frame count from now, not from
    // the zero clock of a scheduler that has not run yet.
    m_active->routines().setClock(m_runtime.time().time, m_runtime.time().frameCount);
    // Has to precede bringAllToLife: a template copied by a waking object wakes at once only when
    // the scene is no longer being built.
    m_active->setBuilding(false);
    // A scene starts with the pointer free; the scene that plays captures it when it wants.
    m_runtime.input().setCursorLocked(false);
    // Comes after the cursor is freed, or an object that captures it on waking would lose it
    // again.
    m_active->bringAllToLife();
    // From reading the file to the last object awake; the old scene's end is not counted.
    log::info("scene", "scene '{}' loaded in {:.0f} ms", m_active->name(),
              earlierMilliseconds + millisecondsSince(started) - endMilliseconds);
}

bool SceneManager::validate(const std::string& nameOrPath, std::vector<DocError>& errors,
                            std::vector<DocError>* warnings) {
    std::string file = sceneFilePath(nameOrPath);
    ParsedDocument doc = parseDocumentFile(file);
    if (!doc.root) {
        errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
        return false;
    }
    // Builds the entire scene, services included, and drops it without waking it; the active scene
    // is not touched.
    return build(*doc.root, nameOf(nameOrPath), file, errors, warnings) != nullptr;
}

}  // namespace gloam
