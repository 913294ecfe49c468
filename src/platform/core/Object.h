#pragma once
// Everything a weak reference can point at (scene objects, transforms, components) is an
// Object with a handle: a slot index plus a generation. Destroying an object bumps its
// slot's generation, so every handle to it reads empty from then on.

#include <cstdint>
#include <string>

namespace gloam {

struct Handle {
    uint32_t index = 0;  // 0 is the empty handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return m_handle; }

    // The object that a handle names, or nullptr once it has been destroyed.
    static Object* resolve(Handle h);
    static size_t liveCount();

private:
    Handle m_handle;
};

}  // namespace gloam
