// The NavAgents of a NavigationWorld on DetourCrowd: joining and leaving the crowd,
// destinations, teleports, and the steps that move them.
//
// DetourCrowd has no stopping distance and eases every agent in over the last two radii
// of its path. The agent measures what is left of its path itself, and for the last
// straight stretch it steers by velocity, so that braking (or none) is its own: it
// decelerates at its acceleration to rest at the stopping distance when autoBraking is
// on, and keeps full speed until it is there when it is off.

#include "platform/core/Log.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr float kArrivalTolerance = 0.01f;
constexpr float kTurnSpeed = 0.05f;  // slower than this an agent keeps its heading
// The share of its radius that an agent keeps clear of other agents. The mesh keeps it its
// whole radius from walls, and what the bake leaves of a doorway or corridor twice an
// agent's width is a strip a little narrower than one agent's width; with the whole radius
// two agents that meet there press against each other for good.
constexpr float kPassingShare = 0.8f;
// Where a destination looks for the mesh: 2 m across, 4 m up or down.
constexpr float kDestinationHalfExtents[3] = {2.0f, 4.0f, 2.0f};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float brakingSpeed(float distance, float deceleration) {
    return distance > 0 ? std::sqrt(2.0f * deceleration * distance) : 0.0f;
}

// The fields as the crowd takes them: NaN falls back to the default, the rest is clamped.
struct Tuning {
    float speed, acceleration, angularSpeed, stoppingDistance, radius, height;
};

float usable(NavAgent& agent, uint8_t& warned, int bit, const char* name, float value, float lo, float hi,
             float fallback) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    float v = value;
    if (std::isnan(v)) v = fallback;
    else v = std::clamp(v, lo, hi);
    if (v != value) {
        if (!(warned & mask))
            log::warn("navigation", "NavAgent on '{}': {} {} is not usable; the agent takes {}", agent.sceneObject().path(),
                      name, value, v);
        warned |= mask;
    } else {
        warned &= static_cast<uint8_t>(~mask);
    }
    return v;
}

// Path length from the agent through the crowd's corners to the end of its path; past
// the corners it has, the straight distance to the end.
float pathDistance(const dtCrowdAgent& ag) {
    Vec3 p = vec(ag.npos);
    float sum = 0;
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vec3 c = vec(&ag.cornerVerts[i * 3]);
        sum += glm::distance(p, c);
        p = c;
    }
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += glm::distance(p, vec(ag.corridor.getTarget()));
    return sum;
}

Tuning tuningOf(NavAgent& a, uint8_t& warned, float maxRadius) {
    Tuning t{};
    t.speed = usable(a, warned, 0, "speed", a.speed, 0.0f, 100.0f, NavAgent::kDefaultSpeed);
    t.acceleration = usable(a, warned, 1, "acceleration", a.acceleration, 0.0f, 10000.0f, NavAgent::kDefaultAcceleration);
    t.angularSpeed = usable(a, warned, 2, "angularSpeed", a.angularSpeed, 0.0f, 1.0e6f, NavAgent::kDefaultAngularSpeed);
    t.stoppingDistance = usable(a, warned, 3, "stoppingDistance", a.stoppingDistance, 0.0f, 10000.0f, 0.0f);
    t.radius = usable(a, warned, 4, "radius", a.radius, 0.05f, maxRadius, NavAgent::kDefaultRadius);
    t.height = usable(a, warned, 5, "height", a.height, 0.1f, 50.0f, NavAgent::kDefaultHeight);
    return t;
}

dtCrowdAgentParams paramsOf(const Tuning& t, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = t.radius * kPassingShare;
    p.height = t.height;
    p.maxAcceleration = t.acceleration;
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = t.radius * 6.0f;
    p.pathOptimizationRange = t.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

}  // namespace

void NavigationWorld::reportNoMesh(NavAgent& a) {
    if (a.m_warnedNoMesh) return;
    a.m_warnedNoMesh = true;
    log::warn("navigation", "NavAgent on '{}': scene '{}' has no navigation mesh; the agent stays where it is",
              a.sceneObject().path(), m_scene.name());
}

void NavigationWorld::addAgent(NavAgent& a) {
    if (a.m_registered) return;
    if (static_cast<int>(m_agents.size()) >= kMaxAgents) {
        log::error("navigation", "NavAgent on '{}': scene '{}' already moves {} agents, the most it takes; this one stays",
                   a.sceneObject().path(), m_scene.name(), kMaxAgents);
        return;
    }
    m_agents.push_back(&a);
    a.m_registered = true;
    a.m_phase = NavAgent::Phase::None;
    a.m_pathPending = a.m_hasPath = false;
    a.m_velocity = Vec3(0.0f);
    a.m_remainingDistance = 0;
    a.m_seenPosition = a.transform().position();
    a.m_seenVersion = a.transform().version();
    // Before the scene's first bake there is nothing to report: the bake places it.
    if (!m_baked) return;
    if (!m_crowd) {
        reportNoMesh(a);
        return;
    }
    placeAgent(a, a.m_seenPosition);
}

void NavigationWorld::removeAgent(NavAgent& a) {
    if (!a.m_registered) return;
    if (a.m_crowdIndex >= 0 && m_crowd) m_crowd->removeAgent(a.m_crowdIndex);
    a.m_crowdIndex = -1;
    a.m_registered = false;
    a.m_phase = NavAgent::Phase::None;
    a.m_pathPending = a.m_hasPath = false;
    a.m_velocity = Vec3(0.0f);
    a.m_remainingDistance = 0;
    auto it = std::find(m_agents.begin(), m_agents.end(), &a);
    if (it != m_agents.end()) m_agents.erase(it);
}

bool NavigationWorld::placeAgent(NavAgent& a, Vec3 position) {
    if (!m_crowd) {
        reportNoMesh(a);
        return false;
    }
    if (a.m_crowdIndex >= 0) m_crowd->removeAgent(a.m_crowdIndex);
    a.m_crowdIndex = -1;
    a.m_velocity = Vec3(0.0f);
    const Tuning t = tuningOf(a, a.m_warnedFields, m_crowdRadius);
    const float across = std::max(1.0f, t.radius * 2.0f);
    uint32_t ref = 0;
    Vec3 nearest;
    if (!nearestPoly(position, Vec3(across, std::max(2.0f, t.height), across), ref, nearest)) {
        if (!a.m_warnedOffMesh)
            log::warn("navigation", "NavAgent on '{}': ({}, {}, {}) is not near the navigation mesh; the agent stays there",
                      a.sceneObject().path(), position.x, position.y, position.z);
        a.m_warnedOffMesh = true;
        a.m_phase = NavAgent::Phase::None;
        a.m_pathPending = a.m_hasPath = false;
        return false;
    }
    a.m_warnedOffMesh = false;
    const dtCrowdAgentParams params = paramsOf(t, t.speed);
    const int index = m_crowd->addAgent(&nearest.x, &params);
    if (index < 0) {
        log::error("navigation", "NavAgent on '{}': the crowd of scene '{}' is full", a.sceneObject().path(), m_scene.name());
        return false;
    }
    a.m_crowdIndex = index;
    return true;
}

bool NavigationWorld::relocate(NavAgent& a, Vec3 position) {
    const bool going = a.m_phase == NavAgent::Phase::Following || a.m_phase == NavAgent::Phase::Approach;
    const bool placed = placeAgent(a, position);
    a.m_phase = NavAgent::Phase::None;
    a.m_pathPending = a.m_hasPath = false;
    a.m_remainingDistance = 0;
    if (placed && going) setDestination(a, a.m_destination);
    return placed;
}

void NavigationWorld::syncTransform(NavAgent& a) {
    const Transform& t = a.transform();
    const uint64_t version = t.version();
    if (version == a.m_seenVersion) return;
    a.m_seenVersion = version;
    const Vec3 p = t.position();
    if (p == a.m_seenPosition) return;  // turned, not moved
    a.m_seenPosition = p;
    if (m_crowd) relocate(a, p);
}

bool NavigationWorld::setDestination(NavAgent& a, Vec3 target) {
    if (!finite(target)) {
        log::warn("navigation", "NavAgent on '{}': the destination ({}, {}, {}) is not a point; refused",
                  a.sceneObject().path(), target.x, target.y, target.z);
        return false;
    }
    syncTransform(a);
    if (!m_crowd) {
        reportNoMesh(a);
        return false;
    }
    if (a.m_crowdIndex < 0 && !placeAgent(a, a.transform().position())) return false;
    uint32_t ref = 0;
    Vec3 point;
    if (!nearestPoly(target, Vec3(kDestinationHalfExtents[0], kDestinationHalfExtents[1], kDestinationHalfExtents[2]), ref,
                     point)) {
        if (!a.m_warnedNoPath)
            log::warn("navigation", "NavAgent on '{}': nothing of the navigation mesh is near the destination ({}, {}, {}); refused",
                      a.sceneObject().path(), target.x, target.y, target.z);
        a.m_warnedNoPath = true;
        return false;
    }
    a.m_warnedNoPath = false;
    a.m_destination = target;

    dtCrowdAgent* ag = m_crowd->getEditableAgent(a.m_crowdIndex);
    const Vec3 pos = vec(ag->npos);
    const float r = ag->params.radius;
    switch (a.m_phase) {
        case NavAgent::Phase::Arrived:
            if (glm::distance(point, a.m_goal) < 1e-3f) return true;  // told again to stay
            break;
        case NavAgent::Phase::Approach:
            // A target that moves a little on the last stretch is followed without a new plan.
            if (glm::distance(point, a.m_goal) < r && flatDistance(point, pos) <= 2.0f * r) {
                a.m_goal = point;
                a.m_goalRef = ref;
                return true;
            }
            break;
        case NavAgent::Phase::Following:
            // A moving target (a chase) slides the end of the path over the surface instead
            // of planning anew, as long as the surface leads there.
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
                ag->corridor.moveTargetPosition(&point.x, m_query.get(), m_filter.get())) {
                const float* end = ag->corridor.getTarget();
                if (dtVdist2DSqr(end, &point.x) < 1e-4f && std::abs(end[1] - point.y) <= m_settings.agentClimb) {
                    dtVcopy(ag->targetPos, end);
                    ag->targetRef = ag->corridor.getLastPoly();
                    a.m_goal = vec(end);
                    a.m_goalRef = ag->targetRef;
                    return true;
                }
            }
            break;
        case NavAgent::Phase::None:
            break;
    }
    requestPath(a, ref, point);
    return true;
}

void NavigationWorld::requestPath(NavAgent& a, uint32_t ref, Vec3 point) {
    m_crowd->requestMoveTarget(a.m_crowdIndex, ref, &point.x);
    a.m_phase = NavAgent::Phase::Following;
    a.m_goal = point;
    a.m_goalRef = ref;
    a.m_pathPending = true;
    a.m_hasPath = false;
    a.m_remainingDistance = glm::distance(vec(m_crowd->getAgent(a.m_crowdIndex)->npos), point);
}

void NavigationWorld::resetPath(NavAgent& a) {
    if (a.m_crowdIndex >= 0 && m_crowd) m_crowd->resetMoveTarget(a.m_crowdIndex);
    a.m_phase = NavAgent::Phase::None;
    a.m_pathPending = a.m_hasPath = false;
    a.m_remainingDistance = 0;
}

bool NavigationWorld::warp(NavAgent& a, Vec3 position) {
    if (!finite(position)) {
        log::warn("navigation", "NavAgent on '{}': the warp target ({}, {}, {}) is not a point; refused",
                  a.sceneObject().path(), position.x, position.y, position.z);
        return false;
    }
    if (!m_crowd) {
        reportNoMesh(a);
        return false;
    }
    if (!relocate(a, position)) return false;
    Transform& t = a.transform();
    t.setPosition(vec(m_crowd->getAgent(a.m_crowdIndex)->npos));
    a.m_seenPosition = t.position();
    a.m_seenVersion = t.version();
    return true;
}

void NavigationWorld::prepareStep(NavAgent& a, float h) {
    if (a.m_crowdIndex < 0) return;
    const Tuning t = tuningOf(a, a.m_warnedFields, m_crowdRadius);
    float maxSpeed = a.m_stopped ? 0.0f : t.speed;
    dtCrowdAgent* ag = m_crowd->getEditableAgent(a.m_crowdIndex);

    if (a.m_phase == NavAgent::Phase::Following && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // The crowd starts easing in when the end of the path is this near.
        const int last = ag->ncorners - 1;
        bool lastStretch = last >= 0 && (ag->cornerFlags[last] & DT_STRAIGHTPATH_END) &&
                           dtVdist2D(ag->npos, &ag->cornerVerts[last * 3]) <= 2.0f * ag->params.radius;
        if (lastStretch && last > 0) {
            float hitT = 0, normal[3];
            int visited = 0;
            lastStretch = dtStatusSucceed(m_query->raycast(ag->corridor.getFirstPoly(), ag->npos, &ag->cornerVerts[last * 3],
                                                           m_filter.get(), &hitT, normal, m_pathPolys.data(), &visited,
                                                           static_cast<int>(m_pathPolys.size()))) &&
                          hitT > 1.0f;
        }
        if (lastStretch) {
            a.m_phase = NavAgent::Phase::Approach;
            a.m_goal = vec(ag->corridor.getTarget());
            a.m_goalRef = ag->corridor.getLastPoly();
        } else if (a.autoBraking) {
            maxSpeed = std::min(maxSpeed, brakingSpeed(a.m_remainingDistance - t.stoppingDistance, t.acceleration));
        }
    }

    if (a.m_phase == NavAgent::Phase::Approach) {
        const Vec3 pos = vec(ag->npos);
        Vec3 to = a.m_goal - pos;
        to.y = 0;
        const float across = glm::length(to);
        if (across > 3.0f * t.radius) {
            // Pushed off the last stretch (by other agents): plan the way back.
            requestPath(a, a.m_goalRef, a.m_goal);
        } else {
            float v = maxSpeed;
            if (a.autoBraking)
                v = std::min(v, brakingSpeed(glm::distance(pos, a.m_goal) - t.stoppingDistance, t.acceleration));
            v = std::min(v, across / h);  // never past the end within one step
            const Vec3 velocity = across > 1e-5f ? to * (v / across) : Vec3(0.0f);
            m_crowd->requestMoveVelocity(a.m_crowdIndex, &velocity.x);
        }
    }

    dtCrowdAgentParams params = paramsOf(t, maxSpeed);
    // Avoidance also shies away from the walls of the mesh and slows an agent whose end is
    // at a wall: it is used only when other agents are near, and not on the last stretch.
    if (ag->nneis == 0 || a.m_phase == NavAgent::Phase::Approach)
        params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    m_crowd->updateAgentParameters(a.m_crowdIndex, &params);
}

void NavigationWorld::readStep(NavAgent& a) {
    if (a.m_crowdIndex < 0) return;
    const dtCrowdAgent* ag = m_crowd->getAgent(a.m_crowdIndex);
    a.m_velocity = vec(ag->vel);
    const Vec3 pos = vec(ag->npos);
    switch (a.m_phase) {
        case NavAgent::Phase::None:
            a.m_remainingDistance = 0;
            a.m_pathPending = a.m_hasPath = false;
            return;
        case NavAgent::Phase::Arrived:
            a.m_remainingDistance = glm::distance(pos, a.m_goal);
            return;
        case NavAgent::Phase::Approach:
            a.m_remainingDistance = glm::distance(pos, a.m_goal);
            a.m_pathPending = false;
            a.m_hasPath = true;
            break;
        case NavAgent::Phase::Following:
            switch (ag->targetState) {
                case DT_CROWDAGENT_TARGET_REQUESTING:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
                    a.m_pathPending = true;
                    a.m_hasPath = false;
                    a.m_remainingDistance = glm::distance(pos, a.m_goal);
                    return;
                case DT_CROWDAGENT_TARGET_VALID:
                    a.m_pathPending = false;
                    a.m_hasPath = true;
                    // A path that cannot reach the destination ends where the mesh lets it.
                    a.m_goal = vec(ag->corridor.getTarget());
                    a.m_remainingDistance = pathDistance(*ag);
                    break;
                default:
                    if (!a.m_warnedNoPath)
                        log::warn("navigation", "NavAgent on '{}': no path to ({}, {}, {})", a.sceneObject().path(),
                                  a.m_destination.x, a.m_destination.y, a.m_destination.z);
                    a.m_warnedNoPath = true;
                    a.m_phase = NavAgent::Phase::None;
                    a.m_pathPending = a.m_hasPath = false;
                    a.m_remainingDistance = 0;
                    return;
            }
            break;
    }
    const float stop = tuningOf(a, a.m_warnedFields, m_crowdRadius).stoppingDistance;
    if (a.m_remainingDistance <= stop + kArrivalTolerance) {
        m_crowd->resetMoveTarget(a.m_crowdIndex);
        a.m_phase = NavAgent::Phase::Arrived;
    }
}

void NavigationWorld::writeTransform(NavAgent& a, float dt) {
    if (a.m_crowdIndex < 0) return;
    const dtCrowdAgent* ag = m_crowd->getAgent(a.m_crowdIndex);
    Transform& t = a.transform();
    const Vec3 pos = vec(ag->npos);
    if (pos != a.m_seenPosition) t.setPosition(pos);

    const float turnRate = tuningOf(a, a.m_warnedFields, m_crowdRadius).angularSpeed;
    const Vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
    const float moving = glm::length(flat);
    if (moving > kTurnSpeed && turnRate > 0) {
        // Forward is +Z: the heading of (x, z) is atan2(x, z) about the up axis.
        const Quat target = glm::angleAxis(std::atan2(flat.x, flat.z), Vec3(0, 1, 0));
        const Quat current = t.rotation();
        const float angle = glm::degrees(2.0f * std::acos(std::min(std::abs(glm::dot(current, target)), 1.0f)));
        if (angle > 1e-3f) {
            const float turn = turnRate * dt;
            t.setRotation(turn >= angle ? target : glm::slerp(current, target, turn / angle));
        }
    }
    a.m_seenPosition = t.position();
    a.m_seenVersion = t.version();
}

}  // namespace gloam
