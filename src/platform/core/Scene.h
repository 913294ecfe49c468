#pragma once
// One loaded scene: its objects in hierarchy order, the lifecycle of their components, the
// routines they run, and the per-scene services (physics, navigation, interface routing)
// that take part in the frame.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

#include "platform/scene/Document.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace gloam {

class Runtime;
class Scene;

// A facility that lives as long as one scene and steps with the frame.
class SceneService {
public:
    virtual ~SceneService() = default;
    // After the scene's objects have come to life.
    virtual void onSceneStarted() {}
    // Before the scene's objects end at unload (their onDisable/onDestroy follow).
    virtual void onSceneEnding() {}
    // Fixed-step simulation, with the reports it produces (physics).
    virtual void fixedStep(float /*dt*/) {}
    // After input, before the fixed steps (interface pointer routing).
    virtual void beforeFrame() {}
    // After the frame ticks and routines (navigation agents, animation sampling, audio time).
    virtual void afterUpdate() {}
};

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    Runtime& runtime() const { return *m_runtime; }
    RoutineScheduler& routines() { return m_routines; }

    // Creates an object (a root unless a parent is given). It comes to life at once unless
    // the scene is still being built, in which case bringToLife() wakes it later.
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // Wakes a subtree built while unborn: awake/onEnable in hierarchy order.
    void bringToLife(SceneObject& root);
    void bringAllToLife();
    bool isBuilding() const { return m_building; }
    void setBuilding(bool building) { m_building = building; }

    // Destroys at the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // Ends every object now (scene unload).
    void destroyAll();

    const std::vector<Transform*>& roots() const { return m_roots; }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }

    // Lookups in hierarchy order, among objects active in the hierarchy.
    SceneObject* findObject(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // A slash-separated path of names from a root ("Level/Doors/Door1"); any active state.
    SceneObject* findByPath(std::string_view path) const;

    template <class T>
    T* findFirst(bool includeInactive = false) const {
        T* found = nullptr;
        visit([&](SceneObject& o) {
            if (found || (!includeInactive && !o.activeInHierarchy())) return;
            for (const auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) {
                    found = t;
                    return;
                }
        });
        return found;
    }
    template <class T>
    void findAll(std::vector<T*>& out, bool includeInactive = false) const {
        visit([&](SceneObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (const auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) out.push_back(t);
        });
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        findAll(out, includeInactive);
        return out;
    }
    // Visits every object in hierarchy order (roots in order, children depth first).
    void visit(const std::function<void(SceneObject&)>& fn) const;

    // The scene file's `settings` map (navigation, rendering ...), or nullptr.
    const DocNode* settingsSection(std::string_view section) const { return m_settings ? m_settings->get(section) : nullptr; }
    void setSettings(std::unique_ptr<DocNode> settings) { m_settings = std::move(settings); }

    // The language the scene's texts were read in (the id of a language table; 0: the base
    // language). Chosen as the scene is built, so a language stored later leaves it alone.
    int language() const { return m_language; }
    void setLanguage(int id) { m_language = id; }

    // Per-scene services.
    void addService(std::unique_ptr<SceneService> service);
    template <class T>
    T* service() const {
        for (const auto& s : m_services)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<SceneService>>& services() const { return m_services; }

    // Frame phases, called by the run time in this order.
    void runBeforeFrame();
    void runFixedStep(float dt);
    void runStarts();
    void runUpdates();
    void runRoutines(double scaledTime, uint64_t frame);
    void runAfterUpdate();
    void flushDestroys();

    // Runs a hook of a component, catching what it throws (one log line, play goes on).
    template <class F>
    static void guarded(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const MissingReference& e) {
            reportMissing(c, hook, e);
        } catch (const std::exception& e) {
            reportFailure(c, hook, e.what());
        }
    }
    static void reportMissing(const Component& c, const char* hook, const MissingReference& e);
    static void reportFailure(const Component& c, const char* hook, const char* what);

    size_t componentCount() const { return m_allComponents.size(); }
    // Changes whenever what findAll and findFirst could find may have changed: an object or
    // a component came or is going, an object's activity or its place among its siblings
    // changed. A list gathered at one version holds at that version.
    uint64_t structureVersion() const { return m_structureVersion; }

private:
    friend class SceneObject;
    friend class Component;
    void registerComponent(Component& c);
    void setActiveInHierarchy(SceneObject& o, bool active);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void endObject(SceneObject& o);
    void eraseObject(SceneObject& o);
    void removeFromLists(Component& c);
    static void visitSubtree(SceneObject& root, const std::function<void(SceneObject&)>& fn);
    void markLive(SceneObject& root);
    void wakeSubtree(SceneObject& o);
    void visitLive(SceneObject& o, const std::function<void(SceneObject&)>& fn) const;

    Runtime* m_runtime;
    std::string m_name;
    bool m_building = false;
    int m_language = 0;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<Transform*> m_roots;
    std::vector<Component*> m_allComponents;
    std::vector<Component*> m_ticking;     // types that override update, in creation order
    std::vector<Component*> m_unstarted;   // awake but start not yet called
    // Something may have become ready to start since the last runStarts: a component woke,
    // was enabled or its object became active. While it stays false the pass is skipped.
    bool m_startsDue = false;
    uint64_t m_structureVersion = 1;
    void structureChanged() { ++m_structureVersion; }
    std::vector<SceneObject*> m_pendingObjects;
    std::vector<Component*> m_pendingComponents;
    std::vector<std::unique_ptr<SceneService>> m_services;
    RoutineScheduler m_routines;
    std::unique_ptr<DocNode> m_settings;
};

}  // namespace gloam
