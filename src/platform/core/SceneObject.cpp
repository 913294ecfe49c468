/*
 * Holds a scene object's own state and hands whatever concerns the rest of the scene to Scene.
 * Changing the active flag, adding a component or moving to another parent updates the fields
 * first and then calls Scene, which runs the hooks. Until the object is live no hooks run, and
 * Scene works out its activity when it comes to life.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace gloam {

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warn("scene", "object '{}': layer {} is outside 0..31; kept {}", m_name, layer, m_layer);
        return;
    }
    m_layer = layer;
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // An unborn object only stores the flag; markLive reads it later.
    if (!m_live) return;
    SceneObject* parent = parentObject();
    // Under an inactive parent this is false whichever way the flag goes, so Scene finds no change
    // and runs no hooks.
    bool inHierarchy = active && (!parent || parent->activeInHierarchy());
    m_scene->setActiveInHierarchy(*this, inHierarchy);
}

bool SceneObject::activeInScene() const {
    if (m_destroyPending) return false;
    for (const SceneObject* p = this; p; p = p->parentObject())
        if (!p->m_activeSelf) return false;
    return true;
}

SceneObject* SceneObject::parentObject() const {
    Transform* p = m_transform.parent();
    return p ? &p->sceneObject() : nullptr;
}

std::string SceneObject::path() const {
    std::string p = m_name;
    for (SceneObject* o = parentObject(); o; o = o->parentObject()) p = o->name() + "/" + p;
    return p;
}

Component* SceneObject::addComponent(const ComponentType& type) {
    std::unique_ptr<Component> c = type.create();
    if (!c) {
        log::error("scene", "cannot add {} to '{}': the type is abstract", type.name(), m_name);
        return nullptr;
    }
    c->m_object = this;
    // Names are given to the fields before any hook of the component can run.
    for (const FieldInfo& f : type.fields()) f.codec->name(f.address(c.get()), f.name.c_str());
    Component* raw = c.get();
    m_physicsHooks |= raw->type().physicsHooks();
    m_components.push_back(std::move(c));
    m_scene->registerComponent(*raw);
    // Comes last, because awake may already look the component up or add others. On an unborn
    // object it waits for wakeSubtree.
    if (m_live && m_activeInHierarchy) m_scene->activateComponent(*raw);
    return raw;
}

Component* SceneObject::getComponent(const ComponentType& type) const {
    for (const auto& c : m_components)
        if (!c->m_destroyPending && type.isBaseOf(c->type())) return c.get();
    return nullptr;
}

bool SceneObject::isPendingDestroy(const Component& c) { return c.m_destroyPending; }

std::vector<Transform*>& SceneObject::rootSiblings() { return m_scene->m_roots; }

void SceneObject::orderChanged() { m_scene->structureChanged(); }

// Called once the new parent link is in place, so the former state has to come in as wasRoot. An
// object that becomes a root goes to the end of the root list.
void SceneObject::onParentChanged(bool wasRoot) {
    m_scene->structureChanged();
    auto& roots = m_scene->m_roots;
    if (wasRoot) std::erase(roots, &m_transform);
    if (!m_transform.parent()) roots.push_back(&m_transform);
    if (!m_live) return;
    SceneObject* parent = parentObject();
    m_scene->setActiveInHierarchy(*this, m_activeSelf && (!parent || parent->activeInHierarchy()));
}

}  // namespace gloam
