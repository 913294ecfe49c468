/*
 * Holds the component calls that need its scene: switching it on or off with the matching hook,
 * and passing routines to the scene's routine list, which ties them to this component.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace gloam {

Component::~Component() = default;

const char* Component::typeName() const { return type().name().c_str(); }

Runtime& Component::runtime() const { return scene().runtime(); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Until it is awake, under an inactive object, or with destruction pending, only the flag
    // changes and no hook runs.
    if (!m_awoken || !m_object->activeInHierarchy() || m_destroyPending) return;
    // Raised before onEnable runs, and only while start is still owed.
    if (enabled && !m_started) scene().m_startsDue = true;
    if (enabled) Scene::guarded(*this, "onEnable", [&] { onEnable(); });
    else Scene::guarded(*this, "onDisable", [&] { onDisable(); });
}

RoutineId Component::startRoutine(Routine routine) {
    if (!m_object->activeInHierarchy() || m_destroyPending) {
        log::warn("routine", "{} on '{}': a routine cannot start while the object is inactive", typeName(),
                  m_object->name());
        return 0;
    }
    return scene().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { scene().routines().stop(id); }

void Component::stopAllRoutines() { scene().routines().stopAll(*this); }

}  // namespace gloam
