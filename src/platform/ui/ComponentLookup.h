#pragma once
// The interface looks components up on every element every frame; comparing registered
// types is far cheaper there than a dynamic_cast.

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace gloam::ui {

// The first component of T's registered type (or a registered subtype) on the object.
template <class T>
T* componentOf(const SceneObject& object) {
    const ComponentType& wanted = T::staticType();
    for (const auto& c : object.components())
        if (wanted.isBaseOf(c->type())) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace gloam::ui
