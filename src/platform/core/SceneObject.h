#pragma once
// A scene object: name, tag, layer, its own active flag, a transform and the components on it.

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Component;
class ComponentType;
class Scene;

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    static const char* staticTypeName() { return "SceneObject"; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Active by its own flag and every ancestor's, and not about to be destroyed. Unlike
    // activeInHierarchy this also holds, while a scene comes to life root by root, for the
    // objects of roots that are not live yet.
    bool activeInScene() const;
    void setActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return *m_scene; }
    SceneObject* parentObject() const;
    // Slash-separated names from the scene root, for logs and the state dump.
    std::string path() const;

    // Adds a component of a registered type. On a live, active object it wakes at once.
    Component* addComponent(const ComponentType& type);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(T::staticType()));
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    // The physics report hooks (ComponentType::physicsHooks bits) of every component ever
    // added here: an object without a bit has nothing that hears that report.
    unsigned physicsHooks() const { return m_physicsHooks; }
    Component* getComponent(const ComponentType& type) const;
    template <class T>
    T* getComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isPendingDestroy(*c)) return t;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isPendingDestroy(*c)) out.push_back(t);
    }
    // The first T on this object or its nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parentObject())
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // The first T on this object or a descendant, depth first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || m_activeInHierarchy)
            if (T* t = getComponent<T>()) return t;
        for (Transform* c : m_transform.children())
            if (T* t = c->sceneObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    bool isLive() const { return m_live; }
    bool isPendingDestroy() const { return m_destroyPending; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    static bool isPendingDestroy(const Component& c);
    std::vector<Transform*>& rootSiblings();
    void onParentChanged(bool wasRoot);
    void orderChanged();

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    unsigned m_physicsHooks = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // becomes true when the object comes to life
    bool m_live = false;               // hooks run only once the object has been brought to life
    bool m_destroyPending = false;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace gloam
