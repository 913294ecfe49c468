/*
 * Owns one scene's objects and services and takes their components from awake to onDestroy. A new
 * object is marked live and then woken, or stays unborn while the scene is being built. Components
 * are also listed by plain pointer for the start and update passes. A destroy request only flags
 * and queues; flushDestroys runs the closing hooks and frees the memory, so those pointers hold
 * until then. Hooks may change the scene while it is being walked, so the walks that wake, switch
 * or start components go by index and read flags afresh.
 */
#include "platform/core/Scene.h"

#include "platform/core/Log.h"
#include "platform/scene/Registry.h"

#include <algorithm>

namespace gloam {

// The reserves only save early regrowth. The lists may grow past them and move their elements, so
// hold an index into them across a hook, not an iterator.
Scene::Scene(Runtime& runtime, std::string name) : m_runtime(&runtime), m_name(std::move(name)) {
    m_allComponents.reserve(1024);
    m_ticking.reserve(1024);
    m_unstarted.reserve(1024);
    m_pendingObjects.reserve(64);
    m_pendingComponents.reserve(64);
}

// Ends the objects from the destructor's body, while all members still exist, because onDisable,
// onDestroy and the services may still call into the scene.
Scene::~Scene() { destroyAll(); }

void Scene::reportMissing(const Component& c, const char* hook, const MissingReference& e) {
    log::error("scene", "{} on '{}' ({}): reference '{}' ({}) is empty; the rest of this step is skipped",
               c.typeName(), c.sceneObject().path(), hook, e.field(), e.targetType());
}

void Scene::reportFailure(const Component& c, const char* hook, const char* what) {
    log::error("scene", "{} on '{}' ({}): {}", c.typeName(), c.sceneObject().path(), hook, what);
}

// The object starts as a root, and setParent then takes it out of m_roots through onParentChanged.
// It is not live at that point, so the move runs no hooks. It has no components yet either; those
// added later wake in addComponent.
SceneObject& Scene::createObject(std::string name, Transform* parent) {
    structureChanged();
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    m_objects.push_back(std::move(obj));
    m_roots.push_back(&o.transform());
    if (parent) o.transform().setParent(parent, false);
    if (!m_building) bringToLife(o);
    return o;
}

void Scene::markLive(SceneObject& root) {
    structureChanged();
    // Flags first, for the whole subtree: an awake that looks the scene up sees every
    // object that is active, also those whose hooks have not run yet.
    visitSubtree(root, [](SceneObject& o) {
        // visitSubtree reaches a parent before its children, so the parent's flag is already
        // settled here. Under an inactive parent a child gets false even if its own flag is true.
        SceneObject* parent = o.parentObject();
        o.m_live = true;
        o.m_activeInHierarchy = o.m_activeSelf && (!parent || parent->m_activeInHierarchy);
    });
}

void Scene::wakeSubtree(SceneObject& o) {
    // Hooks may change the hierarchy as they run: index loops, flags read afresh.
    if (!o.m_activeInHierarchy || o.m_destroyPending) return;
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        // A component added by an earlier hook has already woken in addComponent. Without the
        // m_awoken test it would get a second onEnable here.
        if (!c.m_awoken && o.m_activeInHierarchy) activateComponent(c);
    }
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) wakeSubtree(children[i]->sceneObject());
}

void Scene::bringToLife(SceneObject& root) {
    // The root's flag stands for its subtree, so a second call runs no hook twice.
    if (root.m_live) return;
    markLive(root);
    wakeSubtree(root);
}

void Scene::bringAllToLife() {
    // Gathered before any hook runs, since an awake may add, remove or reorder roots and upset a
    // walk over m_roots.
    std::vector<SceneObject*> unborn;
    for (Transform* r : m_roots)
        if (!r->sceneObject().m_live) unborn.push_back(&r->sceneObject());
    // All roots are marked before the first one wakes, so an awake in the first root can already
    // find objects under the last. Services hear of the start only after these hooks.
    for (SceneObject* o : unborn) markLive(*o);
    for (SceneObject* o : unborn) wakeSubtree(*o);
    for (auto& s : m_services) s->onSceneStarted();
}

void Scene::visitSubtree(SceneObject& root, const std::function<void(SceneObject&)>& fn) {
    fn(root);
    const auto& children = root.transform().children();
    for (size_t i = 0; i < children.size(); ++i) visitSubtree(children[i]->sceneObject(), fn);
}

// Keeps plain pointers in creation order, which is also the update order. removeFromLists must
// take them out before the component is freed.
void Scene::registerComponent(Component& c) {
    structureChanged();
    m_allComponents.push_back(&c);
    if (c.type().ticks()) m_ticking.push_back(&c);
}

void Scene::activateComponent(Component& c) {
    if (c.m_destroyPending) return;
    m_startsDue = true;
    if (!c.m_awoken) {
        // Set before the call, so a hook that leads back here cannot run awake twice, and an awake
        // that throws is not repeated.
        c.m_awoken = true;
        m_unstarted.push_back(&c);
        guarded(c, "awake", [&] { c.awake(); });
    }
    // Read after awake, which may have disabled the component, switched its object off or
    // destroyed it. A component that is disabled from the outset still gets awake, but no
    // onEnable.
    if (c.m_enabled && c.m_object->activeInHierarchy() && !c.m_destroyPending)
        guarded(c, "onEnable", [&] { c.onEnable(); });
}

void Scene::deactivateComponent(Component& c) {
    if (c.m_awoken && c.m_enabled) guarded(c, "onDisable", [&] { c.onDisable(); });
    // Stopped after onDisable, so routines started by that hook end too. They are not paused:
    // switching the component on again does not resume them.
    m_routines.stopAll(c);
}

void Scene::setActiveInHierarchy(SceneObject& o, bool active) {
    if (o.m_activeInHierarchy == active) return;
    // Set before the hooks, so they see the new state and a nested call can tell whether it
    // changes anything.
    o.m_activeInHierarchy = active;
    structureChanged();
    // Components may add components or change the hierarchy from their hooks: index loops.
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (active) activateComponent(c);
        else deactivateComponent(c);
        if (o.m_activeInHierarchy != active) return;  // a hook flipped it back; that call finished the job
    }
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->sceneObject();
        // A child whose own flag is off stays off when its parent comes on: the wanted value is
        // false, it already is false, and the call returns without entering that subtree.
        setActiveInHierarchy(child, active && child.m_activeSelf);
    }
}

void Scene::destroy(SceneObject& object) {
    if (object.m_destroyPending) return;
    structureChanged();
    // The whole subtree is flagged at once, so lookups and updates pass it over for the rest of
    // the frame, although its closing hooks have not run yet.
    visitSubtree(object, [this](SceneObject& o) {
        o.m_destroyPending = true;
        for (auto& c : o.m_components) c->m_destroyPending = true;
    });
    // Only the top object is queued. Destroying a parent and then its child queues the parent
    // alone; in the other order both are queued, and flushDestroys copes with the child that is
    // already gone.
    m_pendingObjects.push_back(&object);
}

void Scene::destroy(Component& component) {
    if (component.m_destroyPending) return;
    structureChanged();
    component.m_destroyPending = true;
    m_pendingComponents.push_back(&component);
}

// Runs the closing hooks of a subtree, children first, and frees nothing. The caller frees
// afterwards, so an onDestroy can still reach the other objects of the subtree.
void Scene::endObject(SceneObject& o) {
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) endObject(children[i]->sceneObject());
    for (auto& c : o.m_components) {
        if (o.m_activeInHierarchy && c->m_awoken && c->m_enabled) guarded(*c, "onDisable", [&] { c->onDisable(); });
        m_routines.stopAll(*c);
        if (c->m_awoken) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        m_routines.stopAll(*c);  // onDestroy may not start routines that outlive it
    }
    o.m_activeInHierarchy = false;
    structureChanged();
}

void Scene::removeFromLists(Component& c) {
    structureChanged();
    std::erase(m_allComponents, &c);
    std::erase(m_ticking, &c);
    std::erase(m_unstarted, &c);
}

// Unlinks and frees a subtree whose hooks have already run. Each child removes itself from its
// parent's list, which is what ends the loop below.
void Scene::eraseObject(SceneObject& o) {
    structureChanged();
    // Children first, so no transform points at a freed parent.
    while (!o.transform().children().empty()) eraseObject(o.transform().children().back()->sceneObject());
    for (auto& c : o.m_components) removeFromLists(*c);
    if (o.transform().parent()) {
        // The list is edited directly because setParent would call onParentChanged, which would
        // put the dying object back among the roots.
        auto& siblings = o.transform().parent()->m_children;
        std::erase(siblings, &o.transform());
        o.transform().m_parent = nullptr;
    } else {
        std::erase(m_roots, &o.transform());
    }
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& p) { return p.get() == &o; });
    // This frees o, so nothing may touch it afterwards.
    if (it != m_objects.end()) m_objects.erase(it);
}

void Scene::flushDestroys() {
    // Destroying may request more destroys (from onDestroy); loop until none are left.
    while (!m_pendingComponents.empty() || !m_pendingObjects.empty()) {
        // Components are drained before each object is taken. If an object were freed first, a
        // queued component of it would be a dangling pointer.
        while (!m_pendingComponents.empty()) {
            Component* c = m_pendingComponents.back();
            // Taken off before its hooks run, because onDestroy may queue more onto the same list.
            m_pendingComponents.pop_back();
            SceneObject& o = *c->m_object;
            if (o.m_destroyPending) continue;  // goes with its object
            if (o.m_activeInHierarchy && c->m_awoken && c->m_enabled) guarded(*c, "onDisable", [&] { c->onDisable(); });
            m_routines.stopAll(*c);
            if (c->m_awoken) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            m_routines.stopAll(*c);
            removeFromLists(*c);
            // Looked up only after the hooks, which may have added components and moved the list's
            // elements.
            auto it = std::find_if(o.m_components.begin(), o.m_components.end(),
                                   [&](const auto& p) { return p.get() == c; });
            if (it != o.m_components.end()) o.m_components.erase(it);
        }
        if (!m_pendingObjects.empty()) {
            SceneObject* o = m_pendingObjects.back();
            m_pendingObjects.pop_back();
            // Skip objects already freed with a destroyed ancestor.
            bool stillHere = std::any_of(m_objects.begin(), m_objects.end(), [&](const auto& p) { return p.get() == o; });
            if (!stillHere) continue;
            endObject(*o);
            eraseObject(*o);
        }
    }
}

// Ends and frees everything without going through the queues. A second call, as from the
// destructor after an unload, finds the lists empty and runs no hooks.
void Scene::destroyAll() {
    structureChanged();
    for (auto& s : m_services) s->onSceneEnding();
    m_routines.stopEverything();
    // By index, because a closing hook may create a root; it is appended and the loop reaches it
    // as well.
    for (size_t i = 0; i < m_roots.size(); ++i) {
        SceneObject& o = m_roots[i]->sceneObject();
        // An unborn object has had no awake, so it is owed no closing hooks.
        if (o.m_live) endObject(o);
    }
    m_routines.stopEverything();
    // The queued objects have just been ended with the rest; the entries would dangle once
    // m_objects is cleared.
    m_pendingObjects.clear();
    m_pendingComponents.clear();
    m_allComponents.clear();
    m_ticking.clear();
    m_unstarted.clear();
    // Everything goes at once: no object outlives another's hooks, so the order of freeing
    // does not matter (transform destructors touch no parent or child).
    m_roots.clear();
    m_objects.clear();
    m_services.clear();
}

void Scene::visit(const std::function<void(SceneObject&)>& fn) const {
    for (size_t i = 0; i < m_roots.size(); ++i) {
        SceneObject& o = m_roots[i]->sceneObject();
        if (!o.m_destroyPending) visitLive(o, fn);
    }
}

void Scene::visitLive(SceneObject& o, const std::function<void(SceneObject&)>& fn) const {
    fn(o);
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& c = children[i]->sceneObject();
        if (!c.m_destroyPending) visitLive(c, fn);
    }
}

SceneObject* Scene::findObject(std::string_view name) const {
    SceneObject* found = nullptr;
    visit([&](SceneObject& o) {
        // visit cannot be stopped early, so the test on found keeps the first match while the walk
        // runs on to the end.
        if (!found && o.activeInHierarchy() && o.name() == name) found = &o;
    });
    return found;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    visit([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.tag() == tag) found = &o;
    });
    return found;
}

// Appends to out without clearing it, so a caller that reuses a list must empty it first.
void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    visit([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
    });
}

SceneObject* Scene::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // "/Level/Doors/Door1" gives first "Level" and rest "Doors/Door1". For "Level" alone rest is
    // empty, and find then returns the root itself.
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Transform* r : m_roots) {
        SceneObject& o = r->sceneObject();
        if (o.m_destroyPending || o.name() != first) continue;
        // Roots may share a name, so a root without the rest of the path does not end the search.
        if (Transform* t = r->find(rest)) return &t->sceneObject();
    }
    return nullptr;
}

void Scene::addService(std::unique_ptr<SceneService> service) { m_services.push_back(std::move(service)); }

void Scene::runBeforeFrame() {
    for (auto& s : m_services) s->beforeFrame();
}

void Scene::runFixedStep(float dt) {
    for (auto& s : m_services) s->fixedStep(dt);
}

void Scene::runStarts() {
    // Nothing woke or came on since the last pass: every component left waiting still waits.
    if (!m_startsDue) return;
    // Cleared before the loop, so a component that wakes during a start sets it again and the next
    // pass is not skipped.
    m_startsDue = false;
    // A start may enable others or add components: index loop over a list that may grow.
    for (size_t i = 0; i < m_unstarted.size(); ++i) {
        Component* c = m_unstarted[i];
        // A component that is switched off stays in the list and is tried again in a later pass.
        if (c->m_destroyPending || c->m_started || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a start that throws is not run again.
        c->m_started = true;
        guarded(*c, "start", [&] { c->start(); });
    }
    // Removed only after the loop, since erasing inside it would shift the indexes.
    std::erase_if(m_unstarted, [](Component* c) { return c->m_started; });
}

void Scene::runUpdates() {
    // The count is fixed up front, so a component created by an update is not ticked in this pass.
    // Destroy requests only queue, so they do not shorten the list meanwhile.
    size_t count = m_ticking.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_ticking[i];
        if (!c->m_started || c->m_destroyPending || !c->isActiveAndEnabled()) continue;
        guarded(*c, "update", [&] { c->update(); });
    }
}

void Scene::runRoutines(double scaledTime, uint64_t frame) { m_routines.resumeDue(scaledTime, frame); }

void Scene::runAfterUpdate() {
    for (auto& s : m_services) s->afterUpdate();
}

}  // namespace gloam
