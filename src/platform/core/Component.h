#pragma once
// The base of every component. The run time calls the hooks:
//   awake      once, the first time the object is active in the hierarchy (even if disabled)
//   onEnable   when the component becomes enabled and its object active in the hierarchy
//   onDisable  the reverse
//   start      once, before the first frame tick in which it is enabled and active
//   update     every frame tick while enabled and active (only types that override it)
//   onDestroy  when it (or its object) is destroyed, if it was awake
// plus trigger, collision and pointer reports. A MissingReference (or any other exception)
// thrown by a hook is caught at the hook's boundary and logged; play goes on.

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace gloam {

class ComponentType;
class FieldCheck;  // a component type's check of its loaded fields (scene/Registry.h)
class Runtime;
class Collider;
struct Collision;
struct PointerEvent;

class Component : public Object {
public:
    ~Component() override;

    virtual const ComponentType& type() const = 0;
    const char* typeName() const;

    SceneObject& sceneObject() const { return *m_object; }
    Transform& transform() const { return m_object->transform(); }
    Scene& scene() const { return m_object->scene(); }
    Runtime& runtime() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_enabled && m_object->activeInHierarchy(); }
    bool isAwake() const { return m_awoken; }
    bool hasStarted() const { return m_started; }

    template <class T>
    T* getComponent() const { return m_object->getComponent<T>(); }
    template <class T>
    T* getComponentInParent() const { return m_object->getComponentInParent<T>(); }

    // Runs the routine at once up to its first wait; it then resumes after the frame
    // ticks of each frame until it ends. Refused (returns 0) while the object is inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onPointerDown(const PointerEvent& /*e*/) {}
    virtual void onDrag(const PointerEvent& /*e*/) {}
    virtual void onEndDrag(const PointerEvent& /*e*/) {}
    virtual void onPointerUp(const PointerEvent& /*e*/) {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_destroyPending = false;
};

}  // namespace gloam
