#pragma once
// Weak references between components and objects. A Ref reads empty once its target is
// destroyed (or was never set). Dereferencing an empty Ref throws MissingReference, which
// the run time catches at the boundary of the hook, event call or routine step that used
// it: it logs one line naming component, object and field, and play goes on.

#include "platform/core/Object.h"

#include <exception>
#include <string>
#include <type_traits>

namespace gloam {

class MissingReference : public std::exception {
public:
    MissingReference(const char* field, const char* targetType) : m_field(field), m_type(targetType) {}
    const char* what() const noexcept override { return "missing reference"; }
    const char* field() const { return m_field ? m_field : "(unnamed)"; }
    const char* targetType() const { return m_type; }

private:
    const char* m_field;
    const char* m_type;
};

// Static type names for the missing-reference message; components provide staticTypeName().
template <class T>
const char* refTypeName() {
    if constexpr (requires { T::staticTypeName(); }) return T::staticTypeName();
    else return "object";
}

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_handle(target ? target->handle() : Handle{}) {}
    Ref(const Ref& other) : m_handle(other.m_handle), m_field(other.m_field) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_handle(other.handle()) {}

    // Assignment takes the target only: a field keeps its own name.
    Ref& operator=(const Ref& other) {
        m_handle = other.m_handle;
        if (!m_field) m_field = other.m_field;
        return *this;
    }
    Ref& operator=(T* target) {
        m_handle = target ? target->handle() : Handle{};
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        m_handle = {};
        return *this;
    }

    // The target, or nullptr when it is gone. Never throws.
    T* get() const { return static_cast<T*>(Object::resolve(m_handle)); }
    T* operator->() const { return require(); }
    T& operator*() const { return *require(); }
    T* require() const {
        T* p = get();
        if (!p) throw MissingReference(m_field, refTypeName<T>());
        return p;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return m_handle == o.m_handle; }
    bool operator==(const T* p) const { return get() == p; }

    Handle handle() const { return m_handle; }
    void setHandle(Handle h) { m_handle = h; }
    const char* fieldName() const { return m_field; }
    void setFieldName(const char* name) { m_field = name; }

private:
    Handle m_handle;
    const char* m_field = nullptr;
};

}  // namespace gloam
