/*
 * Gives the scene's navigation world an agent to move and passes requests on to it. Enabling adds
 * the agent and disabling removes it; path and movement are worked out by the world, which as a
 * friend class writes the private state directly. Requests that need the world do nothing or
 * return false when there is none or the agent is not registered.
 */
#include "platform/navigation/NavAgent.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// An agent destroyed while still registered must be taken out, or the world would keep a reference
// to a dead object.
NavAgent::~NavAgent() {
    if (m_registered)
        if (NavigationWorld* w = world()) w->removeAgent(*this);
}

NavigationWorld* NavAgent::world() const { return NavigationWorld::of(scene()); }

void NavAgent::onEnable() {
    NavigationWorld* w = world();
    if (!w) {
        log::warn("navigation", "NavAgent on '{}': the scene has no navigation; the agent stays where it is",
                  sceneObject().path());
        return;
    }
    w->addAgent(*this);
}

void NavAgent::onDisable() {
    if (NavigationWorld* w = world()) w->removeAgent(*this);
}

bool NavAgent::setDestination(Vec3 target) {
    if (!isActiveAndEnabled()) {
        log::warn("navigation", "NavAgent on '{}' is disabled; the destination ({}, {}, {}) is refused", sceneObject().path(),
                  target.x, target.y, target.z);
        return false;
    }
    NavigationWorld* w = world();
    // An enabled agent can still be unregistered, for instance when the scene had no navigation at
    // onEnable(), so both are tested before the call.
    return w && m_registered && w->setDestination(*this, target);
}

// Only raises a flag, so the destination and path fields stay as they are for resume();
// resetPath() is the call that goes to the world.
void NavAgent::stop() { m_stopped = true; }

void NavAgent::resume() { m_stopped = false; }

void NavAgent::resetPath() {
    if (NavigationWorld* w = world(); w && m_registered) w->resetPath(*this);
}

bool NavAgent::warp(Vec3 position) {
    if (!isActiveAndEnabled()) {
        log::warn("navigation", "NavAgent on '{}' is disabled; the warp to ({}, {}, {}) is refused", sceneObject().path(),
                  position.x, position.y, position.z);
        return false;
    }
    NavigationWorld* w = world();
    return w && m_registered && w->warp(*this, position);
}

GLOAM_COMPONENT_BEGIN(NavAgent)
    t.field("speed", &NavAgent::speed, FieldRange::within(0, 1000));
    t.field("acceleration", &NavAgent::acceleration, FieldRange::within(0, 1e4));
    t.field("angularSpeed", &NavAgent::angularSpeed, FieldRange::within(0, 1e5));
    t.field("stoppingDistance", &NavAgent::stoppingDistance, FieldRange::within(0, 1e4));
    t.field("radius", &NavAgent::radius, FieldRange::within(0, 100));
    t.field("height", &NavAgent::height, FieldRange::within(0, 100));
    t.field("autoBraking", &NavAgent::autoBraking);
    // These are registered as state, apart from the settings above, which carry ranges where they
    // are numbers.
    t.state("destination", &NavAgent::m_destination);
    t.state("velocity", &NavAgent::m_velocity);
    t.state("remainingDistance", &NavAgent::m_remainingDistance);
    t.state("pathPending", &NavAgent::m_pathPending);
    t.state("hasPath", &NavAgent::m_hasPath);
    t.state("isStopped", &NavAgent::m_stopped);
    t.op("Stop", &NavAgent::stop);
    t.op("Resume", &NavAgent::resume);
    t.op("ResetPath", &NavAgent::resetPath);
GLOAM_COMPONENT_END

}  // namespace gloam
