/*
 * Turns world triangles into a tiled Detour navigation mesh with Recast. Settings come from the
 * scene's navigation section through readNavBakeSettings, geometry is gathered in a NavGeometry,
 * and bakeNavMesh joins the two: it sorts triangles into floor and blocking ones, lays a grid of
 * tiles over their bounds, takes each tile from voxels through regions and contours to polygons,
 * and adds it to one mesh. A stage that fails drops its tile and leaves the others standing. The
 * table kRanges serves both the scene reader and the final settings check.
 */
#include "platform/navigation/NavMeshBake.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Document.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneFile.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <new>

namespace gloam {
namespace {

// Beyond this a level is taken for broken data, not for a place to walk.
constexpr float kMaxLevelExtent = 4000.0f;
// The limit also decides how many polygons a tile may have: 4096 tiles take 12 of the 22 bits that
// bakeNavMesh shares between tile and polygon numbers, leaving 10, or 1024 polygons. Doubling it
// would halve that to 512.
constexpr int kMaxTiles = 4096;
// The Recast area of a gate's floor while baking (walkable floor is RC_WALKABLE_AREA).
constexpr unsigned char kGateBakeArea = 2;

// Returns null instead of throwing when memory runs out, since Recast and Detour report a failed
// allocation by null. navFree must stay its counterpart.
void* navAlloc(size_t size) { return ::operator new(size, std::nothrow); }
void* rcAllocNew(size_t size, rcAllocHint) { return navAlloc(size); }
void* dtAllocNew(size_t size, dtAllocHint) { return navAlloc(size); }
void navFree(void* p) { ::operator delete(p); }

// Recast's own error lines go to our log.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        // The text is taken by its length, and a negative length is clamped to 0 because the cast
        // to size_t would make it huge.
        log::warn("navigation", "recast: {}", std::string_view(msg, static_cast<size_t>(std::max(len, 0))));
    }
};

// These deleters let the bake hold each Recast stage in a unique_ptr, so a continue in the tile
// loop frees what that tile has built so far.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One float setting: its key in the scene file, the field it fills and its limits, both inclusive.
// tileCells and layers have other types and are handled outside the table.
struct Range {
    const char* key;
    float NavBakeSettings::*member;
    float lo, hi;
};
constexpr Range kRanges[] = {
    {"agentRadius", &NavBakeSettings::agentRadius, 0.01f, 10.0f},
    {"agentHeight", &NavBakeSettings::agentHeight, 0.1f, 20.0f},
    {"agentClimb", &NavBakeSettings::agentClimb, 0.0f, 20.0f},
    {"agentSlope", &NavBakeSettings::agentSlope, 0.0f, 89.0f},
    {"cellSize", &NavBakeSettings::cellSize, 0.02f, 2.0f},
    {"cellHeight", &NavBakeSettings::cellHeight, 0.01f, 2.0f},
};

// The Recast configuration shared by every tile.
rcConfig baseConfig(const NavBakeSettings& s) {
    // Lengths become whole cells, rounded towards caution: headroom and radius up, climb down.
    // With the default settings the height is 2.0 / 0.05 = 40 cells, the climb 0.4 / 0.05 = 8 and
    // the radius 0.4 / 0.1 = 4.
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    // The small subtraction keeps a quotient that float error pushes just above a whole number
    // from costing another cell of clearance: 4.00001 gives 4, while 4.2 gives 5.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes count cells, so their real size follows cellSize: with 0.1 m cells, 64 is 0.64
    // square metres and 400 is 4. Isolated regions below the first are dropped; those below the
    // second are merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileCells;
    // The border must exceed the radius so that erosion at the tile's edge sees walls beyond it.
    // By default it is 4 + 3 = 7 cells, which makes the grid 128 + 14 = 142 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    return cfg;
}

// The smallest number of bits that can number `count` things: 1 needs 0, 5 needs 3, 4096 needs 12.
int bitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

}  // namespace

void routeNavigationAllocations() {
    // The static makes the swap happen once even when threads meet here. It has to come before the
    // libraries allocate, because a block from their default allocator would otherwise end up in
    // navFree.
    static const bool routed = [] {
        rcAllocSetCustom(rcAllocNew, navFree);
        dtAllocSetCustom(dtAllocNew, navFree);
        return true;
    }();
    (void)routed;
}

void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

bool sanitizeNavBakeSettings(NavBakeSettings& s) {
    const NavBakeSettings defaults;
    bool ok = true;
    for (const Range& r : kRanges) {
        float& v = s.*r.member;
        // Written as a negated in-range test because NaN fails both comparisons and so is replaced
        // too.
        if (!(v >= r.lo && v <= r.hi)) {
            log::warn("navigation", "navigation setting {} = {} is outside {}..{}; using {}", r.key, v, r.lo, r.hi,
                      defaults.*r.member);
            v = defaults.*r.member;
            ok = false;
        }
    }
    // Checked after the ranges, so both numbers are finite here. The cap also keeps the climb's
    // cell count from exceeding the height's, which the retry below relies on.
    if (s.agentClimb > s.agentHeight) {
        log::warn("navigation", "navigation setting agentClimb {} is above agentHeight {}; using {}", s.agentClimb,
                  s.agentHeight, s.agentHeight);
        s.agentClimb = s.agentHeight;
        ok = false;
    }
    if (s.tileCells < 16 || s.tileCells > 1024) {
        log::warn("navigation", "navigation setting tileCells = {} is outside 16..1024; using {}", s.tileCells,
                  defaults.tileCells);
        s.tileCells = defaults.tileCells;
        ok = false;
    }
    // Recast keeps these counts of cells in bytes.
    const rcConfig cfg = baseConfig(s);
    if (cfg.walkableHeight > 250 || cfg.walkableClimb > 250 || cfg.walkableRadius > 250) {
        log::warn("navigation", "the agent is too large for cells of {} x {} m; using cells of {} x {} m", s.cellSize,
                  s.cellHeight, defaults.cellSize, defaults.cellHeight);
        // The cells are reset first and the agent is kept: 4 m over 0.01 m cells is 400, but over
        // 0.05 m cells only 80. If the agent is still too large, as 20 / 0.05 = 400 is, its sizes
        // go back to the defaults as well. The climb needs no second test, being at most the
        // height.
        s.cellSize = defaults.cellSize;
        s.cellHeight = defaults.cellHeight;
        if (baseConfig(s).walkableHeight > 250 || baseConfig(s).walkableRadius > 250) {
            s.agentRadius = defaults.agentRadius;
            s.agentHeight = defaults.agentHeight;
            s.agentClimb = defaults.agentClimb;
        }
        ok = false;
    }
    return ok;
}

namespace {

// Reads a scene file's navigation settings into `s`, reporting what it cannot use (which then
// keeps its default) through the context.
void readNavigationSection(const DocNode& section, LoadContext& ctx, NavBakeSettings& s) {
    if (section.isNull()) return;
    if (!section.isMap()) {
        ctx.error(section, "expected navigation settings as a map (agentRadius:, agentHeight:, ...)");
    } else {
        for (const auto& [key, value] : section.entries()) {
            const std::string& k = key->scalar();
            const Range* range = nullptr;
            for (const Range& r : kRanges)
                if (k == r.key) range = &r;
            if (range) {
                // A value that cannot be read or lies outside its limits is skipped and the loop
                // goes on, so one bad key does not cost the others.
                float v = 0;
                if (!codec::readFloat(*value, ctx, v)) continue;
                if (!(v >= range->lo && v <= range->hi))
                    ctx.error(*value, fmt::format("navigation setting {} = {} is outside {}..{}", k, value->scalar(),
                                                  range->lo, range->hi));
                else s.*range->member = v;
            } else if (k == "tileCells") {
                int v = 0;
                if (!codec::readInt(*value, ctx, v)) continue;
                if (v < 16 || v > 1024) ctx.error(*value, "navigation setting tileCells is 16..1024, not " + value->scalar());
                else s.tileCells = v;
            } else if (k == "layers") {
                codec::readLayerMask(*value, ctx, s.layers);
            } else {
                ctx.error(*key, "navigation settings have no key '" + k +
                                    "' (keys: agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight, "
                                    "tileCells, layers)");
            }
        }
    }
}

// Runs during static initialisation and registers the handler for the navigation section. The
// handler parses into a throwaway struct just for the errors it raises through ctx;
// readNavBakeSettings reads the values again when they are needed.
[[maybe_unused]] const bool g_sectionRegistered = [] {
    registerSettingsSection("navigation", [](const DocNode& section, LoadContext& ctx) {
        NavBakeSettings unused;
        readNavigationSection(section, ctx, unused);
    });
    return true;
}();

}  // namespace

NavBakeSettings readNavBakeSettings(const Scene& scene) {
    NavBakeSettings s;
    if (const DocNode* section = scene.settingsSection("navigation")) {
        // What the section holds that cannot be used was reported as the scene loaded.
        LoadContext ctx(scene.name() + ".yaml", nullptr, scene.runtime().assets());
        readNavigationSection(*section, ctx, s);
    }
    // The reader tests each key by itself; this catches bad combinations, such as a climb above
    // the height or too many cells per agent.
    sanitizeNavBakeSettings(s);
    return s;
}

void NavGeometry::addTriangles(const std::vector<Vec3>& points, const std::vector<int>& indices, bool isWalkable) {
    // Taken before the points are appended, so that the caller's indices can be shifted into the
    // shared vertex list: with 8 vertices stored, index 2 becomes 10.
    const int base = static_cast<int>(vertices.size() / 3);
    const int count = static_cast<int>(points.size());
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    vertices.reserve(vertices.size() + points.size() * 3);
    for (const Vec3& p : points) {
        vertices.push_back(p.x);
        vertices.push_back(p.y);
        vertices.push_back(p.z);
    }
    // One or two indices left over at the end form no triangle and are ignored without being
    // counted as rejected.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++rejectedTriangles;
            continue;
        }
        const Vec3 pa = points[a], pb = points[b], pc = points[c];
        // This limits each coordinate's distance from the origin, while the bake limits the span:
        // corners at x = -3000 and 3000 pass here, but their 6000 m make bakeNavMesh refuse.
        // Points of a rejected triangle stay in vertices without widening the bake's bounds, which
        // are taken through the triangles.
        if (!finite(pa) || !finite(pb) || !finite(pc) || std::abs(pa.x) > kMaxLevelExtent ||
            std::abs(pa.y) > kMaxLevelExtent || std::abs(pa.z) > kMaxLevelExtent || std::abs(pb.x) > kMaxLevelExtent ||
            std::abs(pb.y) > kMaxLevelExtent || std::abs(pb.z) > kMaxLevelExtent || std::abs(pc.x) > kMaxLevelExtent ||
            std::abs(pc.y) > kMaxLevelExtent || std::abs(pc.z) > kMaxLevelExtent) {
            ++rejectedTriangles;
            continue;
        }
        triangles.push_back(base + a);
        triangles.push_back(base + b);
        triangles.push_back(base + c);
        walkable.push_back(isWalkable ? 1 : 0);
        lo = glm::min(lo, glm::min(pa, glm::min(pb, pc)));
        hi = glm::max(hi, glm::max(pa, glm::max(pb, pc)));
        any = true;
    }
    // One call gives one box around all its accepted triangles, so separate obstacles need
    // separate calls or the floor between them is carved too. When every triangle was rejected, lo
    // and hi are still inverted and no box is added.
    if (!isWalkable && any) carved.push_back({lo, hi});
}

void NavGeometry::addBox(Vec3 min, Vec3 max, bool isWalkable) {
    // Corners 0 to 3 are the bottom, 4 to 7 the top directly above them. min must not exceed max:
    // swapping x or z alone turns the top's normal downwards, and it no longer counts as floor.
    const std::vector<Vec3> corners = {
        {min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z}, {min.x, min.y, max.z},
        {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z},
    };
    // cross(b - a, c - a) points out of the box for every face.
    static const std::vector<int> faces = {
        4, 7, 6, 4, 6, 5,  // top (+y)
        0, 1, 2, 0, 2, 3,  // bottom (-y)
        0, 4, 5, 0, 5, 1,  // -z
        3, 2, 6, 3, 6, 7,  // +z
        0, 3, 7, 0, 7, 4,  // -x
        1, 5, 6, 1, 6, 2,  // +x
    };
    addTriangles(corners, faces, isWalkable);
}

void NavGeometry::clear() {
    vertices.clear();
    triangles.clear();
    walkable.clear();
    carved.clear();
    gates.clear();
    rejectedTriangles = 0;
}

NavBakeResult bakeNavMesh(const NavGeometry& geometry, const NavBakeSettings& settingsIn) {
    routeNavigationAllocations();
    const auto started = std::chrono::steady_clock::now();
    NavBakeResult result;
    NavBakeSettings s = settingsIn;
    sanitizeNavBakeSettings(s);

    const int triangleCount = static_cast<int>(geometry.triangleCount());
    // Without triangles the bounds below would stay inverted, so the result is returned empty.
    if (triangleCount == 0) return result;
    const float* verts = geometry.vertices.data();
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);

    // Bounds, and the area of every triangle: floor when walkable and flat enough.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    const float walkableY = std::cos(glm::radians(s.agentSlope));
    auto vertex = [&](int i) { return Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]); };
    for (int t = 0; t < triangleCount; ++t) {
        const Vec3 a = vertex(geometry.triangles[t * 3]), b = vertex(geometry.triangles[t * 3 + 1]),
                   c = vertex(geometry.triangles[t * 3 + 2]);
        lo = glm::min(lo, glm::min(a, glm::min(b, c)));
        hi = glm::max(hi, glm::max(a, glm::max(b, c)));
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // With a limit of 45 degrees walkableY is 0.707, so a 30 degree ramp at 0.866 passes,
        // while undersides with a negative y fail. The length test keeps triangles without area
        // out of the division. Whatever fails keeps RC_NULL_AREA but is still voxelised, so it
        // blocks.
        if (geometry.walkable[t] && len > 1e-12f && n.y / len > walkableY) areas[t] = RC_WALKABLE_AREA;
    }
    // Tested before the tiles are counted: with the smallest tile of 16 x 0.02 = 0.32 m, a 4000 m
    // span gives about 12,500 tiles a side, and their product of about 156 million still fits an
    // int.
    if (hi.x - lo.x > kMaxLevelExtent || hi.z - lo.z > kMaxLevelExtent || hi.y - lo.y > kMaxLevelExtent) {
        log::error("navigation", "the level's geometry spans {:.0f} x {:.0f} x {:.0f} m, more than {:.0f} m; nothing is baked",
                   hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, kMaxLevelExtent);
        return result;
    }

    rcConfig base = baseConfig(s);
    const float tileWorld = static_cast<float>(base.tileSize) * base.cs;
    // Geometry without width, such as a single upright wall along z, still gets one tile. With the
    // default tiles of 12.8 m, a 30 m level takes 3.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / tileWorld)));
    if (tilesX * tilesZ > kMaxTiles) {
        log::error("navigation", "the level needs {} x {} tiles of {} cells, more than {}; nothing is baked (raise cellSize)",
                   tilesX, tilesZ, base.tileSize, kMaxTiles);
        return result;
    }

    const int tileBits = bitsFor(tilesX * tilesZ);
    // Detour's 32-bit references need the other 10 bits for their salt, and init fails with fewer.
    // Six tiles take 3 bits, and the 19 left over are capped at 16.
    const int polyBits = std::min(16, 22 - tileBits);
    dtNavMeshParams params{};
    params.orig[0] = lo.x;
    params.orig[1] = lo.y;
    params.orig[2] = lo.z;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = tilesX * tilesZ;
    params.maxPolys = 1 << polyBits;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        log::error("navigation", "could not set up a navigation mesh of {} tiles", params.maxTiles);
        return result;
    }

    BakeContext ctx;
    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;
    tileTris.reserve(geometry.triangles.size());
    tileAreas.reserve(static_cast<size_t>(triangleCount));
    const float border = static_cast<float>(base.borderSize) * base.cs;

    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            rcConfig cfg = base;
            // The grid reaches past the tile by the border on each side: with the defaults and tx
            // = 1 it runs from lo.x + 12.1 to lo.x + 26.3, the 142 cells of cfg.width.
            cfg.bmin[0] = lo.x + static_cast<float>(tx) * tileWorld - border;
            // Voxel tops round up: a floor a whole number of cells above the lowest point
            // would land one cell high by float error, so the grid starts a hair above it.
            cfg.bmin[1] = lo.y + cfg.ch * 1e-3f;
            cfg.bmin[2] = lo.z + static_cast<float>(tz) * tileWorld - border;
            cfg.bmax[0] = lo.x + static_cast<float>(tx + 1) * tileWorld + border;
            cfg.bmax[1] = hi.y;
            cfg.bmax[2] = lo.z + static_cast<float>(tz + 1) * tileWorld + border;

            tileTris.clear();
            tileAreas.clear();
            // Height is not tested here, and a triangle that reaches several tiles goes into each
            // of them. Its area is pushed in step with its three indices, because
            // rcRasterizeTriangles pairs them by position.
            for (int t = 0; t < triangleCount; ++t) {
                const int* tri = &geometry.triangles[t * 3];
                float minX = verts[tri[0] * 3], maxX = minX, minZ = verts[tri[0] * 3 + 2], maxZ = minZ;
                for (int k = 1; k < 3; ++k) {
                    minX = std::min(minX, verts[tri[k] * 3]);
                    maxX = std::max(maxX, verts[tri[k] * 3]);
                    minZ = std::min(minZ, verts[tri[k] * 3 + 2]);
                    maxZ = std::max(maxZ, verts[tri[k] * 3 + 2]);
                }
                if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
                tileTris.insert(tileTris.end(), tri, tri + 3);
                tileAreas.push_back(areas[static_cast<size_t>(t)]);
            }
            if (tileTris.empty()) continue;

            std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
            if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
                continue;
            if (!rcRasterizeTriangles(&ctx, verts, vertexCount, tileTris.data(), tileAreas.data(),
                                      static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb))
                continue;
            // This filter can turn a blocking span into floor when it rises no more than the climb
            // above floor, so it runs before the two that take floor away. A low obstacle may
            // become floor here; its carved box removes it again below.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

            std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
            if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) continue;
            solid.reset();
            // Carved before erosion, so the clearance is kept around obstacles as around walls.
            for (const NavGeometry::Box& box : geometry.carved) {
                if (box.max.x < cfg.bmin[0] || box.min.x > cfg.bmax[0] || box.max.z < cfg.bmin[2] || box.min.z > cfg.bmax[2])
                    continue;
                // The box grows by one cell at its bottom and top, because rounded voxel tops can
                // put the floor it stands on a cell away from its faces.
                const float bmin[3] = {box.min.x, box.min.y - cfg.ch, box.min.z};
                const float bmax[3] = {box.max.x, box.max.y + cfg.ch, box.max.z};
                rcMarkBoxArea(&ctx, bmin, bmax, RC_NULL_AREA, *chf);
            }
            if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) continue;
            // Gates are marked on what erosion left, as an area of their own: regions and
            // polygons never cross from one area into another.
            for (const NavGeometry::Box& box : geometry.gates) {
                if (box.max.x < cfg.bmin[0] || box.min.x > cfg.bmax[0] || box.max.z < cfg.bmin[2] || box.min.z > cfg.bmax[2])
                    continue;
                const float bmin[3] = {box.min.x, box.min.y - cfg.ch, box.min.z};
                const float bmax[3] = {box.max.x, box.max.y + cfg.ch, box.max.z};
                // rcMarkBoxArea leaves cells that are already RC_NULL_AREA alone, so a gate's box
                // cannot bring back floor inside a wall or in the clearance beside it.
                rcMarkBoxArea(&ctx, bmin, bmax, kGateBakeArea, *chf);
            }
            // The distance field depends on the areas and feeds the region builder, so it is
            // computed after the last area change.
            if (!rcBuildDistanceField(&ctx, *chf)) continue;
            if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) continue;

            std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
            if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) continue;
            if (contours->nconts == 0) continue;
            std::unique_ptr<rcPolyMesh, PolyMeshFree> poly(rcAllocPolyMesh());
            if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) continue;
            std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
            if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
                continue;
            if (poly->npolys == 0) continue;
            // A polygon's index has to fit the bits set aside for it in the mesh's references.
            if (poly->npolys > params.maxPolys) {
                log::error("navigation", "tile {},{} has {} polygons, more than {}; it is left out", tx, tz, poly->npolys,
                           params.maxPolys);
                continue;
            }
            for (int i = 0; i < poly->npolys; ++i) {
                // Bake areas are turned into the mesh's own numbers, so this must be read before
                // areas[i] is overwritten. Floor goes from RC_WALKABLE_AREA to 0 and a gate from 2
                // to 1; both get the walk flag, so gates leave the bake open.
                const bool gate = poly->areas[i] == kGateBakeArea;
                poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA || gate ? kNavFlagWalk : 0;
                poly->areas[i] = gate ? kNavAreaGate : 0;
            }

            dtNavMeshCreateParams create{};
            create.verts = poly->verts;
            create.vertCount = poly->nverts;
            create.polys = poly->polys;
            create.polyAreas = poly->areas;
            create.polyFlags = poly->flags;
            create.polyCount = poly->npolys;
            create.nvp = poly->nvp;
            create.detailMeshes = detail->meshes;
            create.detailVerts = detail->verts;
            create.detailVertsCount = detail->nverts;
            create.detailTris = detail->tris;
            create.detailTriCount = detail->ntris;
            // Detour takes these three in world units, not in the cell counts of cfg.
            create.walkableHeight = s.agentHeight;
            create.walkableRadius = s.agentRadius;
            create.walkableClimb = s.agentClimb;
            create.tileX = tx;
            // Detour's second tile axis is the world's z.
            create.tileY = tz;
            create.tileLayer = 0;
            // Recast has already taken the border off these bounds, so they line up with
            // params.orig plus whole tiles.
            rcVcopy(create.bmin, poly->bmin);
            rcVcopy(create.bmax, poly->bmax);
            create.cs = cfg.cs;
            create.ch = cfg.ch;
            create.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            if (!dtCreateNavMeshData(&create, &data, &size)) continue;
            // On success the mesh owns data and frees it with the tile; on failure it still has to
            // be freed here.
            if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                continue;
            }
            result.polygons += poly->npolys;
            ++result.tiles;
        }
    }

    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Without a single tile the result keeps its null mesh, and the empty one is freed on return.
    if (result.tiles > 0) result.mesh = std::move(mesh);
    return result;
}

}  // namespace gloam
