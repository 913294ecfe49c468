#pragma once
// Helpers the power level's components share: a material field that must be set, and a
// frame tick that a broken scene (an empty reference) stops without logging every frame.

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace gloam {

// A material field as a reference: an empty one stops the step that uses it, as an empty
// object or component reference does.
inline Material& requireMaterial(Material* material, const char* field) {
    if (!material) throw MissingReference(field, "material");
    return *material;
}

// Runs one frame tick's body. An empty reference stops the tick at that step, as in any
// other hook, but only its first occurrence is logged: the tick would meet it every frame.
template <class Body>
void guardedTick(const Component& component, bool& reported, Body&& body) {
    try {
        body();
    } catch (const MissingReference& e) {
        if (reported) return;
        reported = true;
        log::error("powerlevel", "{} on '{}': reference '{}' ({}) is empty; its frame tick stops there", component.typeName(),
                   component.sceneObject().path(), e.field(), e.targetType());
    }
}

}  // namespace gloam
