#pragma once
// Building a navigation mesh from world triangles with Recast, as a tiled Detour mesh.
// The level is cut into square tiles of `tileCells` cells; each tile is voxelised with a
// border of the agent radius, so tiles join without seams. Triangles come in two kinds:
// walkable geometry (its surfaces flatter than the slope limit become floor, the rest
// blocks) and obstacles, whose surfaces are never floor and whose bounding boxes are
// carved out of the floor below them, keeping an agent radius of clearance.

#include "platform/core/Layers.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;

namespace gloam {

class Scene;

struct NavBakeSettings {
    // Layers whose solid, static colliders are baked (objects marked NavigationStatic are
    // baked whatever their layer): Default, Obstacle, Walls and Props.
    static constexpr LayerMask kDefaultLayers{(1u << layers::Default) | (1u << layers::Obstacle) | (1u << layers::Walls) |
                                              (1u << layers::Props)};

    float agentRadius = 0.4f;  // clearance kept from walls and obstacles
    float agentHeight = 2.0f;  // headroom a floor needs
    float agentClimb = 0.4f;   // highest step walked up
    float agentSlope = 45.0f;  // steepest walkable slope, degrees
    // A radius of whole cells keeps a 1.2 m doorway open for a 0.4 m radius: the wall
    // voxels may reach one cell into the opening, erosion takes four more each side.
    // Cell tops round up: the mesh lies at most a cell height above the floor.
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    int tileCells = 128;
    LayerMask layers = kDefaultLayers;
};

// The scene file's `settings: navigation:` map (agentRadius, agentHeight, agentClimb,
// agentSlope, cellSize, cellHeight, tileCells, layers). Absent keys keep their defaults;
// an unknown key or a bad value is logged and keeps its default.
NavBakeSettings readNavBakeSettings(const Scene& scene);

// Replaces values that cannot bake (NaN, out of range, too many cells per agent) by the
// defaults, with a log line for each; returns false when anything was replaced.
bool sanitizeNavBakeSettings(NavBakeSettings& s);

struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<uint8_t> walkable;  // per triangle: 1 geometry, 0 obstacle
    struct Box {
        Vec3 min, max;
    };
    std::vector<Box> carved;  // obstacle bounds, cut out of the floor
    std::vector<Box> gates;   // passages that become polygons of their own (NavGate)
    int rejectedTriangles = 0;  // with a vertex out of range or not finite

    // Appends triangles (three indices each into `points`); obstacles also add their box.
    void addTriangles(const std::vector<Vec3>& points, const std::vector<int>& indices, bool isWalkable = true);
    // An axis-aligned box, faces wound outwards.
    void addBox(Vec3 min, Vec3 max, bool isWalkable = true);
    size_t triangleCount() const { return triangles.size() / 3; }
    void clear();
};

// What the baked mesh's polygons carry: every polygon is walkable (flag 1) and those of a
// gate's box have area kNavAreaGate; a polygon whose flags are cleared is passed by no query.
inline constexpr uint16_t kNavFlagWalk = 1;
inline constexpr uint8_t kNavAreaGate = 1;

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavBakeResult {
    NavMeshPtr mesh;  // null when nothing walkable was found or the bake was refused
    int polygons = 0;
    int tiles = 0;
    double milliseconds = 0;
};

// Bakes the geometry; logs why when it gives no mesh. Deterministic: the same geometry
// and settings give the same mesh.
NavBakeResult bakeNavMesh(const NavGeometry& geometry, const NavBakeSettings& settings);

// Routes Recast's and Detour's heap through operator new, so the counting allocator of
// the benchmarks sees it. Runs once, before the first navigation allocation.
void routeNavigationAllocations();

}  // namespace gloam
