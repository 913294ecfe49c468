#pragma once
// The navigation of one scene: the navigation mesh baked from its static geometry, queries
// on it, and the crowd that moves its NavAgents.
//
// When the scene starts, the mesh is baked from every enabled, solid collider without a
// Rigidbody (on itself or above it) on the layers that `settings: navigation: layers:`
// names, plus whatever a NavigationStatic marks; the character mover and agents' own
// colliders are never baked. A scene built in code calls bake() once it is built, and a
// level that moves its static geometry may bake again. With a data folder, a mesh baked
// from the same geometry and settings before is read from its cache instead
// (NavMeshCache.h). The crowd moves the agents after
// the frame ticks in steps of at most 1/30 s of the scaled frame time, in the order they
// were enabled, so the same inputs give the same positions bit for bit.
//
//   settings:
//     navigation: {agentRadius: 0.4, agentHeight: 2, agentClimb: 0.4, agentSlope: 45,
//                  cellSize: 0.1, cellHeight: 0.05, layers: [Default, Walls]}

#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/navigation/NavMeshBake.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace gloam {

class NavAgent;
class NavGate;

enum class NavPathStatus : uint8_t {
    Invalid,   // no path: an end is off the mesh, or there is no mesh
    Partial,   // ends at the reachable point nearest the target
    Complete,
};

struct NavRaycastHit {
    float distance = 0;  // from the start, along the ray
    Vec3 point{0.0f};
    Vec3 normal{0.0f};   // of the mesh edge that stops the ray
};

class NavigationWorld : public SceneService {
public:
    static constexpr int kMaxAgents = 128;
    // The longest step the crowd takes; a longer frame is split into equal steps.
    static constexpr float kMaxCrowdStep = 1.0f / 30.0f;
    static constexpr float kMaxAgentRadius = 2.0f;

    explicit NavigationWorld(Scene& scene);
    ~NavigationWorld() override;
    static NavigationWorld* of(const Scene& scene) { return scene.service<NavigationWorld>(); }

    // Bakes from the scene's static geometry now, replacing the mesh; agents are put
    // back on the new mesh and plan their paths again. False when no mesh came of it.
    bool bake();
    // Bakes from world triangles given directly (tools, tests).
    bool bakeGeometry(const NavGeometry& geometry);
    // What bake() would bake from the scene now.
    void collectGeometry(NavGeometry& out) const;

    bool hasMesh() const { return m_mesh != nullptr; }
    int polygonCount() const { return m_polygons; }
    int tileCount() const { return m_tiles; }
    // Read from the scene file; may be changed before bake().
    NavBakeSettings& settings() { return m_settings; }
    int agentCount() const { return static_cast<int>(m_agents.size()); }

    // The mesh point nearest `point`, if it lies within `maxDistance` of it.
    bool samplePosition(Vec3 point, float maxDistance, Vec3& out) const;
    // The corners of the shortest path over the mesh from the mesh point nearest `from`
    // to the one nearest `to` (both within 2 m across and 4 m up or down), start and end
    // included; `corners` is cleared first.
    NavPathStatus findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // Walks a straight line over the mesh from the mesh point nearest `from` toward `to`:
    // true, with the hit, when an edge of the mesh stops it first.
    bool raycast(Vec3 from, Vec3 to, NavRaycastHit& hit) const;

    // Gives the gate's polygons the flags of its state (NavGate calls it on every change).
    void applyGate(NavGate& gate);

    void onSceneStarted() override;
    void afterUpdate() override;

private:
    friend class NavAgent;
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const;
    };

    // Bakes, with the log lines of a bake, without adopting the result.
    NavBakeResult bakeLogged(const NavGeometry& geometry);
    bool adopt(NavBakeResult result);
    bool nearestPoly(Vec3 point, Vec3 halfExtents, uint32_t& ref, Vec3& nearest) const;
    // Finds the polygons of every gate of the scene in the new mesh.
    void resolveGates();
    // Agents held short of a gate that has just opened plan their way again.
    void replanAfterOpening();

    // Agents (NavigationWorldAgents.cpp).
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    bool placeAgent(NavAgent& agent, Vec3 position);
    bool setDestination(NavAgent& agent, Vec3 target);
    bool warp(NavAgent& agent, Vec3 position);
    void resetPath(NavAgent& agent);
    void requestPath(NavAgent& agent, uint32_t ref, Vec3 point);
    void syncTransform(NavAgent& agent);
    void prepareStep(NavAgent& agent, float dt);
    void readStep(NavAgent& agent);
    void writeTransform(NavAgent& agent, float dt);
    void reportNoMesh(NavAgent& agent);
    bool relocate(NavAgent& agent, Vec3 position);

    Scene& m_scene;
    NavBakeSettings m_settings;
    NavMeshPtr m_mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> m_query;
    std::unique_ptr<dtQueryFilter> m_filter;
    std::unique_ptr<dtCrowd, CrowdDeleter> m_crowd;
    float m_crowdRadius = 1.0f;  // the largest agent radius the crowd takes
    int m_polygons = 0;
    int m_tiles = 0;
    bool m_baked = false;  // a bake has been tried: from then on a missing mesh is reported
    std::vector<NavAgent*> m_agents;  // in the order they were enabled; capacity kMaxAgents
    // Scratch of the path queries, sized once.
    mutable std::vector<uint32_t> m_pathPolys;
    mutable std::vector<float> m_straight;
    // Recent nearest-polygon answers, by the point and box asked about, each good while the
    // mesh and its polygon flags stay as they were: every frame the monsters chasing a player
    // ask about the same point, and searching ones each about their own.
    struct NearestAnswer {
        Vec3 point{0.0f}, halfExtents{0.0f}, nearest{0.0f};
        uint32_t ref = 0;
        bool found = false;
        uint64_t generation = 0;  // of the mesh it was found on; 0: empty
    };
    static constexpr size_t kNearestAnswers = 256;  // a power of two
    mutable std::vector<NearestAnswer> m_nearestAnswers;
    uint64_t m_meshGeneration = 1;  // bumped when the mesh or any polygon's flags change
};

}  // namespace gloam
