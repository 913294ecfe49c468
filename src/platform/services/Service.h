#pragma once
// What every outside service of the run time shares: it is polled once a frame on the game
// thread (before the fixed steps), where it delivers its reports, and it hears when the
// playing scene ends. Reports go to components through ListenerRef, so a component that has
// been destroyed in the meantime simply hears nothing.

#include "platform/core/Component.h"

#include <string>

namespace gloam {

class Scene;

class Service {
public:
    virtual ~Service() = default;
    // Delivers the reports that are due; allocates nothing when none is.
    virtual void poll() {}
    // The scene is about to end: whatever the service placed in it is going with it.
    virtual void sceneEnding(Scene& /*scene*/) {}
};

// A listener that is (or belongs to) a component: empty once the component is destroyed.
template <class T>
class ListenerRef {
public:
    ListenerRef() = default;
    ListenerRef(Component& owner, T& listener) : m_owner(owner.handle()), m_listener(&listener) {}

    T* get() const { return Object::resolve(m_owner) ? m_listener : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    bool refersTo(const T& listener) const { return m_listener == &listener; }

private:
    Handle m_owner;
    T* m_listener = nullptr;
};

// Run-time handles of the services that components keep in their fields are shown in the
// state dump by a short text of their own.
template <class T>
concept DescribedHandle = requires(const T& t) {
    { t.handleText() } -> std::convertible_to<std::string>;
};

}  // namespace gloam
