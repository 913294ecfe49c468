/*
 * Turns a scene's colliders and marked meshes into a Detour navigation mesh, answers
 * nearest-point, path and ray queries on it, and steps the crowd after the frame's update. Every
 * route to a mesh, baked or read from the cache, ends in adopt, which drops the old crowd, query
 * and mesh, builds new ones and puts the agents back. A generation counter rises when the mesh or
 * polygon flags change and so voids remembered nearest-point answers. Const queries write to
 * shared buffers, so calls on one world must not overlap.
 */
#include "platform/navigation/NavigationWorld.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavGate.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationStatic.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <type_traits>

namespace gloam {

// m_pathPolys holds uint32_t but its storage goes to Detour as a dtPolyRef array, so a Detour
// built with 64-bit references must fail to compile here.
static_assert(std::is_same_v<dtPolyRef, uint32_t>, "polygon references are kept as 32-bit values");

namespace {

// A search that uses up these nodes ends at the best polygon it has reached, which findPath
// reports as Partial.
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
// Where findPath looks for the mesh under its two ends.
constexpr float kEndHalfExtents[3] = {2.0f, 4.0f, 2.0f};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Compares bits because nearestPoly hashes bits: 0.0 and -0.0 count as different points, which
// costs a second lookup but never gives a wrong answer.
bool sameBits(Vec3 a, Vec3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// The marker that decides for an object: the nearest enabled NavigationStatic on it or above it.
const NavigationStatic* markerOf(const SceneObject& object) {
    // The first marker met ends the climb even when it is disabled, so a disabled marker on a
    // child hides an enabled one on its parent.
    for (const SceneObject* o = &object; o; o = o->parentObject())
        if (const auto* m = o->getComponent<NavigationStatic>()) return m->enabled() ? m : nullptr;
    return nullptr;
}

}  // namespace

// Detour objects come from Detour's own allocator and must go back through its free functions; a
// plain delete would not match.
void NavigationWorld::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }
void NavigationWorld::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavigationWorld::NavigationWorld(Scene& scene) : m_scene(scene), m_settings(readNavBakeSettings(scene)) {
    routeNavigationAllocations();
    m_agents.reserve(kMaxAgents);
    m_pathPolys.resize(kMaxPathPolys);
    m_straight.resize(kMaxPathPolys * 3);
    m_nearestAnswers.resize(kNearestAnswers);
    // A default filter passes a polygon that has at least one flag set. This is what makes a gate
    // block: applyGate sets its polygons' flags to 0 and queries no longer see them.
    m_filter = std::make_unique<dtQueryFilter>();
}

NavigationWorld::~NavigationWorld() {
    // Agents outlive nothing of ours: the scene ends its objects before its services.
    for (NavAgent* a : m_agents) {
        a->m_crowdIndex = -1;
        a->m_registered = false;
    }
}

void NavigationWorld::onSceneStarted() { bake(); }

void NavigationWorld::collectGeometry(NavGeometry& out) const {
    out.clear();
    std::vector<Vec3> points;
    std::vector<int> indices;
    std::vector<Collider*> colliders;
    m_scene.findAll(colliders);
    for (const Collider* c : colliders) {
        // These exclusions hold for marked objects too.
        if (!c->isActiveAndEnabled() || c->isTrigger || dynamic_cast<const CharacterMover*>(c)) continue;
        const SceneObject& o = c->sceneObject();
        const NavigationStatic* marker = markerOf(o);
        // Layer, Rigidbody and NavAgent are tested only without a marker. A marked body that can
        // move is therefore baked where it stands at this moment.
        if (!marker) {
            if (!m_settings.layers.contains(c->layer())) continue;
            if (o.getComponentInParent<Rigidbody>() || o.getComponent<NavAgent>()) continue;
        }
        points.clear();
        indices.clear();
        c->collectTriangles(points, indices);
        out.addTriangles(points, indices, !marker || marker->walkable);
    }
    // A marked object without a collider is baked from what it draws.
    std::vector<MeshRenderer*> renderers;
    m_scene.findAll(renderers);
    for (const MeshRenderer* r : renderers) {
        // A Collider on the same object rules out its drawn mesh, even a trigger that the first
        // pass skipped.
        if (!r->isActiveAndEnabled() || !r->mesh || r->getComponent<Collider>()) continue;
        const NavigationStatic* marker = markerOf(r->sceneObject());
        if (!marker) continue;
        const Mesh& mesh = *r->mesh;
        if (!mesh.problem().empty()) {
            log::warn("navigation", "the mesh '{}' on '{}' is not baked: {}", mesh.name(), r->sceneObject().path(),
                      mesh.problem());
            continue;
        }
        const Mat4& m = r->transform().localToWorld();
        points.clear();
        indices.clear();
        for (const Vec3& p : mesh.positions) points.push_back(Vec3(m * Vec4(p, 1.0f)));
        // Drawing order runs the other way round from the outward winding the bake wants.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            // Indices 0, 1, 2 go in as 0, 2, 1. One or two indices left over at the end are
            // dropped by the loop's bound.
            indices.push_back(static_cast<int>(mesh.indices[i]));
            indices.push_back(static_cast<int>(mesh.indices[i + 2]));
            indices.push_back(static_cast<int>(mesh.indices[i + 1]));
        }
        out.addTriangles(points, indices, marker->walkable);
    }
    std::vector<NavGate*> gates;
    m_scene.findAll(gates);
    // Only gates active now are carved. One enabled later has no polygons of its own until the
    // next bake, and applyGate warns about it.
    for (const NavGate* g : gates) {
        NavGeometry::Box box;
        if (g->isActiveAndEnabled() && g->worldBox(box.min, box.max)) out.gates.push_back(box);
    }
}

bool NavigationWorld::bake() {
    NavGeometry geometry;
    collectGeometry(geometry);
    // Without a data folder (tests, tools) there is nowhere to keep a mesh.
    const std::string& dataDir = m_scene.runtime().options().dataDir;
    // Empty geometry skips the cache as well, but still reaches adopt, so a scene that has lost
    // its floor also loses its old mesh.
    if (dataDir.empty() || geometry.triangleCount() == 0) return bakeGeometry(geometry);

    const auto started = std::chrono::steady_clock::now();
    const uint64_t key = navMeshCacheKey(geometry, m_settings);
    const std::string path = navMeshCachePath(dataDir, m_scene.name(), key);
    NavBakeResult cached;
    // Missing and Refused both fall through to a fresh bake, whose file is written under the same
    // path.
    if (readNavMeshCache(path, key, cached) == NavCacheRead::Read) {
        // bakeLogged does not run on this route, so its warning about left-out triangles is given
        // here.
        if (geometry.rejectedTriangles > 0)
            log::warn("navigation", "scene '{}': {} triangles with vertices out of range or not finite are left out",
                      m_scene.name(), geometry.rejectedTriangles);
        log::info("navigation", "scene '{}': navigation mesh of {} polygons in {} tiles read from the cache in {:.1f} ms",
                  m_scene.name(), cached.polygons, cached.tiles,
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        return adopt(std::move(cached));
    }
    // Kept as baked: once adopted, closed gates change the flags of their polygons.
    NavBakeResult baked = bakeLogged(geometry);
    if (baked.mesh) writeNavMeshCache(path, key, *baked.mesh, baked.polygons, baked.tiles);
    return adopt(std::move(baked));
}

bool NavigationWorld::bakeGeometry(const NavGeometry& geometry) { return adopt(bakeLogged(geometry)); }

NavBakeResult NavigationWorld::bakeLogged(const NavGeometry& geometry) {
    if (geometry.rejectedTriangles > 0)
        log::warn("navigation", "scene '{}': {} triangles with vertices out of range or not finite are left out",
                  m_scene.name(), geometry.rejectedTriangles);
    if (geometry.triangleCount() == 0) {
        log::info("navigation", "scene '{}' has no walkable geometry; no navigation mesh", m_scene.name());
        return {};
    }
    NavBakeResult result = bakeNavMesh(geometry, m_settings);
    if (result.mesh)
        log::info("navigation", "scene '{}': navigation mesh of {} polygons in {} tiles baked in {:.1f} ms from {} triangles",
                  m_scene.name(), result.polygons, result.tiles, result.milliseconds, geometry.triangleCount());
    else
        log::info("navigation", "scene '{}': {} triangles but no walkable surface; no navigation mesh", m_scene.name(),
                  geometry.triangleCount());
    return result;
}

// Takes results without a mesh too. Crowd indices are cleared first because placeAgent removes an
// agent that still has one, and an old index would hit a stranger's slot in the new crowd. Phase
// and destination stay untouched until the last loop has read them.
bool NavigationWorld::adopt(NavBakeResult result) {
    // Everything that points into the old mesh goes first.
    for (NavAgent* a : m_agents) a->m_crowdIndex = -1;
    m_crowd.reset();
    m_query.reset();
    m_mesh = std::move(result.mesh);
    // Raised before the agents are placed below, as placing them asks nearestPoly, which could
    // otherwise return a polygon of the old mesh.
    ++m_meshGeneration;
    m_polygons = result.polygons;
    m_tiles = result.tiles;
    m_baked = true;

    if (m_mesh) {
        m_query.reset(dtAllocNavMeshQuery());
        m_crowd.reset(dtAllocCrowd());
        // At least 1 and at most kMaxAgentRadius: an agentRadius of 0.4 gives 0.8 and so 1, 0.7
        // gives 1.4, and 1.5 is held at 2. tuningOf clamps each agent's radius to this.
        m_crowdRadius = std::max(1.0f, std::min(kMaxAgentRadius, m_settings.agentRadius * 2.0f));
        // Mesh, query and crowd exist together or not at all. Other methods rely on it, as when
        // resolveGates tests m_mesh and then uses m_query.
        if (!m_query || dtStatusFailed(m_query->init(m_mesh.get(), kQueryNodes)) || !m_crowd ||
            !m_crowd->init(kMaxAgents, m_crowdRadius, m_mesh.get())) {
            log::error("navigation", "scene '{}': the navigation queries could not be set up", m_scene.name());
            m_crowd.reset();
            m_query.reset();
            m_mesh.reset();
        } else {
            // Medium quality: a few neighbours and samples per agent, so the cost stays per agent.
            dtObstacleAvoidanceParams avoid = *m_crowd->getObstacleAvoidanceParams(0);
            // Set 0 is the one paramsOf gives every agent. Five directions in two rings plus
            // standing still make 11 candidate velocities, tried in a single pass.
            avoid.velBias = 0.5f;
            avoid.adaptiveDivs = 5;
            avoid.adaptiveRings = 2;
            avoid.adaptiveDepth = 1;
            m_crowd->setObstacleAvoidanceParams(0, &avoid);
        }
    }
    // Runs before the agents return, so that they are placed and plan with closed gates already
    // shut. Without a mesh it still clears the gates' old references.
    resolveGates();

    for (NavAgent* a : m_agents) {
        // Read before the phase is reset. With phase None, setDestination plans a new path instead
        // of sliding the end of a corridor the new crowd does not have.
        const bool wasGoing = a->m_phase == NavAgent::Phase::Following || a->m_phase == NavAgent::Phase::Approach;
        a->m_phase = NavAgent::Phase::None;
        a->m_pathPending = false;
        a->m_hasPath = false;
        a->m_velocity = Vec3(0.0f);
        if (!m_crowd) {
            reportNoMesh(*a);
            continue;
        }
        if (placeAgent(*a, a->transform().position()) && wasGoing) setDestination(*a, a->m_destination);
    }
    return m_mesh != nullptr;
}

// Looks in a table of 256 slots, one per hash value, and asks Detour only on a mismatch; a new
// question overwrites the slot's old one. On false, `ref` is 0 and `nearest` is left alone.
bool NavigationWorld::nearestPoly(Vec3 point, Vec3 halfExtents, uint32_t& ref, Vec3& nearest) const {
    ref = 0;
    if (!m_query || !finite(point)) return false;
    uint32_t hash = 2166136261u;
    for (float f : {point.x, point.y, point.z, halfExtents.x, halfExtents.y, halfExtents.z})
        hash = (hash ^ std::bit_cast<uint32_t>(f)) * 16777619u;
    NearestAnswer& last = m_nearestAnswers[hash & (kNearestAnswers - 1)];
    // An empty slot has generation 0 and m_meshGeneration starts at 1, so it cannot match. Failed
    // searches are remembered as well.
    if (last.generation == m_meshGeneration && sameBits(last.point, point) && sameBits(last.halfExtents, halfExtents)) {
        if (!last.found) return false;
        ref = last.ref;
        nearest = last.nearest;
        return true;
    }
    dtPolyRef found = 0;
    float pt[3];
    last.point = point;
    last.halfExtents = halfExtents;
    last.generation = m_meshGeneration;
    // Detour reports success with reference 0 when the box holds no polygon, hence the second
    // test.
    last.found = dtStatusSucceed(m_query->findNearestPoly(&point.x, &halfExtents.x, m_filter.get(), &found, pt)) && found;
    if (!last.found) return false;
    last.ref = ref = found;
    last.nearest = nearest = Vec3(pt[0], pt[1], pt[2]);
    return true;
}

bool NavigationWorld::samplePosition(Vec3 point, float maxDistance, Vec3& out) const {
    if (!finite(point) || !(maxDistance >= 0) || std::isnan(maxDistance)) {
        log::warn("navigation", "samplePosition({}, {}, {}) within {} refused: not a usable point and distance", point.x,
                  point.y, point.z, maxDistance);
        return false;
    }
    // The search is a box, capped at 1000 so that an infinite distance still works. Its corners
    // lie beyond the radius, at about 1.73 for a distance of 1, so the true distance is checked
    // afterwards.
    const float reach = std::min(maxDistance, 1000.0f);
    uint32_t ref = 0;
    Vec3 nearest;
    if (!nearestPoly(point, Vec3(reach), ref, nearest)) return false;
    if (glm::distance(point, nearest) > maxDistance) return false;
    out = nearest;
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through it for the corners. A successful nearestPoly also proves m_query exists. `corners`
// stays empty on Invalid.
NavPathStatus NavigationWorld::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    const Vec3 ext(kEndHalfExtents[0], kEndHalfExtents[1], kEndHalfExtents[2]);
    uint32_t startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!nearestPoly(from, ext, startRef, start) || !nearestPoly(to, ext, endRef, end)) return NavPathStatus::Invalid;
    int count = 0;
    const dtStatus status = m_query->findPath(startRef, endRef, &start.x, &end.x, m_filter.get(), m_pathPolys.data(),
                                              &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return NavPathStatus::Invalid;
    // A route longer than kMaxPathPolys is cut to its first 256 polygons without the partial flag,
    // so the last polygon is compared too.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || m_pathPolys[count - 1] != endRef;
    Vec3 target = end;
    if (partial) {
        // The path stops in its last polygon: end at the point of it nearest the target.
        float p[3];
        if (dtStatusSucceed(m_query->closestPointOnPoly(m_pathPolys[count - 1], &end.x, p, nullptr)))
            target = Vec3(p[0], p[1], p[2]);
    }
    int n = 0;
    if (dtStatusFailed(m_query->findStraightPath(&start.x, &target.x, m_pathPolys.data(), count, m_straight.data(),
                                                 nullptr, nullptr, &n, kMaxPathPolys)))
        return NavPathStatus::Invalid;
    corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) corners.emplace_back(m_straight[i * 3], m_straight[i * 3 + 1], m_straight[i * 3 + 2]);
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// False also covers a bad point or a start off the mesh, so it does not prove the way is clear.
bool NavigationWorld::raycast(Vec3 from, Vec3 to, NavRaycastHit& hit) const {
    const Vec3 ext(kEndHalfExtents[0], kEndHalfExtents[1], kEndHalfExtents[2]);
    uint32_t startRef = 0;
    Vec3 start;
    if (!finite(to) || !nearestPoly(from, ext, startRef, start)) return false;
    float t = 0, normal[3] = {0, 0, 0};
    int count = 0;
    if (dtStatusFailed(m_query->raycast(startRef, &start.x, &to.x, m_filter.get(), &t, normal, m_pathPolys.data(), &count,
                                        kMaxPathPolys)))
        return false;
    // Detour gives a huge t when nothing stops the ray, otherwise the fraction travelled: from x =
    // 0 toward x = 10, t = 0.25 puts the hit at 2.5. The hit's height is interpolated along that
    // line, not taken from the mesh.
    if (t > 1.0f) return false;  // reached `to`
    hit.point = start + (to - start) * t;
    hit.distance = glm::distance(start, hit.point);
    hit.normal = Vec3(normal[0], normal[1], normal[2]);
    return true;
}

void NavigationWorld::resolveGates() {
    std::vector<NavGate*> gates;
    m_scene.findAll(gates, true);
    constexpr int kMaxGatePolys = 256;
    std::vector<dtPolyRef> found(kMaxGatePolys);
    for (NavGate* g : gates) {
        // Cleared before a check can skip the gate, so none keeps references into a replaced mesh.
        g->m_polys.clear();
        g->m_baked = false;
        Vec3 lo, hi;
        if (!m_mesh || !g->isActiveAndEnabled() || !g->worldBox(lo, hi)) continue;
        g->m_baked = true;
        const Vec3 centre = (lo + hi) * 0.5f;
        // Reaches a cell past the box on every side: the marked floor may round outward.
        const float slack = m_settings.cellSize + m_settings.cellHeight;
        // With cells of 0.1 and 0.05 the slack is 0.15, and a box 2 m wide is searched 2.3 m wide.
        const Vec3 half = (hi - lo) * 0.5f + Vec3(slack);
        int count = 0;
        m_query->queryPolygons(&centre.x, &half.x, m_filter.get(), found.data(), &count, kMaxGatePolys);
        for (int i = 0; i < count; ++i) {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (dtStatusFailed(m_mesh->getTileAndPolyByRef(found[static_cast<size_t>(i)], &tile, &poly)) ||
                poly->getArea() != kNavAreaGate)
                continue;
            // A gate's polygon lies inside its box; another gate's polygon next to it does not.
            Vec3 mid(0.0f);
            for (int v = 0; v < poly->vertCount; ++v) mid += Vec3(tile->verts[poly->verts[v] * 3], tile->verts[poly->verts[v] * 3 + 1],
                                                                tile->verts[poly->verts[v] * 3 + 2]);
            mid /= static_cast<float>(std::max<int>(1, poly->vertCount));
            // Only x and z are compared; the query above already limited the height.
            if (mid.x < lo.x - slack || mid.x > hi.x + slack || mid.z < lo.z - slack || mid.z > hi.z + slack) continue;
            g->m_polys.push_back(found[static_cast<size_t>(i)]);
        }
        if (g->m_polys.empty())
            log::warn("navigation", "NavGate on '{}': no floor of the navigation mesh lies in its box; it blocks nothing",
                      g->sceneObject().path());
        // The new mesh knows nothing of which gates are shut, so each state is applied again.
        applyGate(*g);
    }
}

void NavigationWorld::applyGate(NavGate& gate) {
    if (!m_mesh) return;
    if (!gate.m_baked) {
        if (gate.blocking() && !gate.m_warnedUnbaked)
            log::warn("navigation", "NavGate on '{}' was not part of the last bake; it blocks nothing until the next one",
                      gate.sceneObject().path());
        // Remembers the first time the gate tried to block, so the warning comes once; an open
        // gate stays silent.
        gate.m_warnedUnbaked = gate.m_warnedUnbaked || gate.blocking();
        return;
    }
    const unsigned short flags = gate.blocking() ? 0 : kNavFlagWalk;
    bool opened = false;
    for (uint32_t ref : gate.m_polys) {
        unsigned short before = 0;
        m_mesh->getPolyFlags(ref, &before);
        // Only a polygon going from no flags to some counts as opened, so applying an open state
        // twice makes no agent replan.
        opened = opened || (before == 0 && flags != 0);
        m_mesh->setPolyFlags(ref, flags);
    }
    // Must come before the replan, which asks nearestPoly and has to see the opened polygons.
    // Closing needs no replan here: DetourCrowd checks the polygons ahead in a followed corridor
    // and plans anew when one fails its filter.
    ++m_meshGeneration;
    if (opened) replanAfterOpening();
}

void NavigationWorld::replanAfterOpening() {
    if (!m_crowd) return;
    for (NavAgent* a : m_agents) {
        // Also skips agents during adopt, which has cleared their indices and plans for them
        // itself.
        if (a->m_crowdIndex < 0) continue;
        switch (a->m_phase) {
            case NavAgent::Phase::None:
                break;
            case NavAgent::Phase::Arrived: {
                // Only an agent that stopped where its path gave out, short of its destination.
                uint32_t ref = 0;
                Vec3 point;
                const Vec3 ext(kEndHalfExtents[0], kEndHalfExtents[1], kEndHalfExtents[2]);
                if (!nearestPoly(a->m_destination, ext, ref, point)) break;
                // m_goal is where the old path ended. With a stoppingDistance of 0.5, the
                // destination's mesh point must lie more than 0.55 from it to be worth a new path.
                if (glm::distance(point, a->m_goal) > std::max(a->stoppingDistance, 0.0f) + 0.05f) requestPath(*a, ref, point);
                break;
            }
            case NavAgent::Phase::Following:
            case NavAgent::Phase::Approach: {
                uint32_t ref = 0;
                Vec3 point;
                const Vec3 ext(kEndHalfExtents[0], kEndHalfExtents[1], kEndHalfExtents[2]);
                // Plans from m_destination, since readStep moves m_goal to the end of a path that
                // fell short. Complete paths are planned again too, as the opening may be a
                // shorter way.
                if (nearestPoly(a->m_destination, ext, ref, point)) requestPath(*a, ref, point);
                break;
            }
        }
    }
}

void NavigationWorld::afterUpdate() {
    if (!m_crowd || m_agents.empty()) return;
    // Done before the time check, so an object moved while time stands still is put in its new
    // place in the crowd.
    for (NavAgent* a : m_agents) syncTransform(*a);
    const float dt = m_scene.runtime().time().deltaTime;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // A frame of 0.05 s is 1.5 steps and becomes two of 0.025. The small subtraction keeps
    // rounding from turning a frame of exactly three steps into four.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxCrowdStep - 1e-4f)));
    const float h = dt / static_cast<float>(steps);
    // Each loop finishes for all agents before the next stage. prepareStep brakes by the remaining
    // distance that readStep measured one step earlier.
    for (int s = 0; s < steps; ++s) {
        for (NavAgent* a : m_agents) prepareStep(*a, h);
        m_crowd->update(h, nullptr);
        for (NavAgent* a : m_agents) readStep(*a);
    }
    // Transforms are written once per frame, so turning uses the whole dt, not h.
    for (NavAgent* a : m_agents) writeTransform(*a, dt);
}

namespace {
// The bool only gives the lambda a reason to run during static initialization, where it hands
// SceneManager the factory that makes a world for a scene.
[[maybe_unused]] const bool g_registered = [] {
    routeNavigationAllocations();
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<NavigationWorld>(scene); });
    return true;
}();
}  // namespace

}  // namespace gloam
