/*
 * Stores a baked navigation mesh in a file and builds a Detour mesh from it again. navMeshCacheKey
 * hashes the bake settings, the triangles and the obstacle boxes together with format versions,
 * and that key goes to both the writer and the reader. The reader takes the fields in the order
 * the writer puts them: mesh parameters, polygon and tile counts, then each tile as a length and
 * its bytes. tileProblem checks a tile before Detour sees it, and the caller's result is filled
 * only once the whole file has passed.
 */
#include "platform/navigation/NavMeshCache.h"

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

namespace gloam {
namespace {

const CacheFormat kNavMeshes{{'G', 'N', 'A', 'V'},
                             // Raised whenever the file layout or the bake's output changes for the same input.
                             1,
                             256u << 20,
                             "navigation cache",
                             "navigation mesh",
                             "it was baked from other geometry"};
// Bounds what a damaged file can make mesh->init allocate before a tile has been read. The bake
// itself makes at most 4096 tiles.
constexpr int kLargestTileCount = 1 << 16;

// Hashes the raw bytes of the value, so T must be trivially copyable and free of padding, whose
// bytes could differ between equal values.
template <class T>
uint64_t hashValue(uint64_t h, const T& value) {
    return fnv1a(&value, sizeof value, h);
}

template <class T>
uint64_t hashArray(uint64_t h, const std::vector<T>& values) {
    // The length goes in first so that neighbouring arrays cannot trade elements unnoticed: {1, 2}
    // then {3} would otherwise feed the same bytes as {1} then {2, 3}.
    h = hashValue(h, static_cast<uint64_t>(values.size()));
    return values.empty() ? h : fnv1a(values.data(), values.size() * sizeof(T), h);
}

// The checks Detour itself leaves to the caller: the tile's parts fill exactly the data
// it came with, and every polygon names vertices and detail triangles that exist.
const char* tileProblem(const uint8_t* data, size_t size) {
    if (size < sizeof(dtMeshHeader)) return "a tile too short for its header";
    dtMeshHeader h;
    // Copied out instead of cast, since a tile may begin at an unaligned place in the file's data.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile of another format";
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap keeps the sizes below from overflowing, as dtAlign4 works on int: 2^20 vertices of
    // 12 bytes are 12 MiB.
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return "a tile with impossible counts";
    // Detour writes to the last link when it adds a tile, so there must be at least one. Detail
    // record i belongs to polygon i, hence the equal counts.
    if (h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount) return "a tile with impossible counts";
    // The parts in the order Detour lays them out, each padded to 4 bytes. Once the sum equals
    // size, the records read below lie inside data.
    const size_t expected = static_cast<size_t>(dtAlign4(sizeof(dtMeshHeader))) + dtAlign4(sizeof(float) * 3 * h.vertCount) +
                            dtAlign4(sizeof(dtPoly) * h.polyCount) + dtAlign4(sizeof(dtLink) * h.maxLinkCount) +
                            dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount) +
                            dtAlign4(sizeof(float) * 3 * h.detailVertCount) + dtAlign4(4 * h.detailTriCount) +
                            dtAlign4(sizeof(dtBVNode) * h.bvNodeCount) +
                            dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    if (expected != size) return "a tile whose parts do not fill its data";
    const uint8_t* polys = data + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h.vertCount);
    const uint8_t* details = polys + dtAlign4(sizeof(dtPoly) * h.polyCount) + dtAlign4(sizeof(dtLink) * h.maxLinkCount);
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, polys + sizeof(dtPoly) * static_cast<size_t>(i), sizeof p);
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return "a polygon with a bad corner count";
        for (int k = 0; k < p.vertCount; ++k)
            if (p.verts[k] >= h.vertCount) return "a polygon naming a vertex that is not there";
        dtPolyDetail d;
        std::memcpy(&d, details + sizeof(dtPolyDetail) * static_cast<size_t>(i), sizeof d);
        // Widened to 64 bits because the bases are unsigned 32-bit numbers: 4294967295 + 2 would
        // wrap to 1 and pass.
        if (static_cast<int64_t>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<int64_t>(d.triBase) + d.triCount > h.detailTriCount)
            return "a polygon's detail outside the tile";
    }
    return nullptr;
}

NavCacheRead refuse(const std::string& path, std::string_view why) {
    log::warn("navigation", "the navigation cache {} is not used: {}; the mesh is baked again", path, why);
    return NavCacheRead::Refused;
}

}  // namespace

uint64_t navMeshCacheKey(const NavGeometry& geometry, const NavBakeSettings& s) {
    // Fields are hashed one by one, not as whole structs, which keeps padding out. Their order is
    // part of the key, so reordering them changes the key for the same input.
    uint64_t h = fnv1a(kNavMeshes.magic, sizeof kNavMeshes.magic);
    h = hashValue(h, kNavMeshes.version);
    // The layout of Detour's tiles is part of what the file holds.
    h = hashValue(h, DT_NAVMESH_VERSION);
    h = hashValue(h, static_cast<uint32_t>(sizeof(dtPoly)));
    h = hashValue(h, static_cast<uint32_t>(sizeof(dtMeshHeader)));
    h = hashValue(h, static_cast<uint32_t>(sizeof(dtPolyRef)));
    h = hashValue(h, s.agentRadius);
    h = hashValue(h, s.agentHeight);
    h = hashValue(h, s.agentClimb);
    h = hashValue(h, s.agentSlope);
    h = hashValue(h, s.cellSize);
    h = hashValue(h, s.cellHeight);
    h = hashValue(h, s.tileCells);
    h = hashValue(h, s.layers.bits);
    h = hashArray(h, geometry.vertices);
    h = hashArray(h, geometry.triangles);
    h = hashArray(h, geometry.walkable);
    h = hashValue(h, static_cast<uint64_t>(geometry.carved.size()));
    for (const NavGeometry::Box& b : geometry.carved) {
        h = hashValue(h, b.min);
        h = hashValue(h, b.max);
    }
    return h;
}

std::string navMeshCachePath(const std::string& dataDir, const std::string& sceneName, uint64_t key) {
    return CacheFile::path(dataDir, "navcache", sceneName, key, "nav", "scene");
}

NavCacheRead readNavMeshCache(const std::string& path, uint64_t key, NavBakeResult& out) {
    // Cleared first, so that Missing and Refused leave a null mesh and zero counts. After a
    // successful read milliseconds stays 0, as nothing was baked.
    out = {};
    CacheReader r;
    std::string why;
    switch (CacheFile::read(path, kNavMeshes, key, r, why)) {
        case CacheFile::Read::Missing: return NavCacheRead::Missing;
        case CacheFile::Read::Refused: return refuse(path, why);
        case CacheFile::Read::Ok: break;
    }
    dtNavMeshParams params{};
    int32_t polygons = 0, tiles = 0;
    if (!r.get(params.orig) || !r.get(params.tileWidth) || !r.get(params.tileHeight) || !r.get(params.maxTiles) ||
        !r.get(params.maxPolys) || !r.get(polygons) || !r.get(tiles))
        return refuse(path, "it is cut short");
    // The tile sizes are tested as !(x > 0) so that NaN is refused too.
    if (params.maxTiles < 1 || params.maxTiles > kLargestTileCount || params.maxPolys < 1 || tiles < 1 ||
        tiles > params.maxTiles || polygons < 1 || !(params.tileWidth > 0) || !(params.tileHeight > 0))
        return refuse(path, "its mesh has impossible sizes");

    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return refuse(path, "its mesh cannot be set up");
    int polygonsRead = 0;
    for (int t = 0; t < tiles; ++t) {
        uint32_t size = 0;
        const uint8_t* data = r.get(size) ? r.take(size) : nullptr;
        if (!data) return refuse(path, "it is cut short");
        if (const char* problem = tileProblem(data, size)) return refuse(path, problem);
        // The mesh needs a block of its own, because addTile writes links into it and the mesh
        // later releases it with dtFree.
        auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!copy) return refuse(path, "there is no memory for its tiles");
        std::memcpy(copy, data, size);
        // The cast cannot overflow, since tileProblem matched size to a sum of capped counts. The
        // mesh takes ownership only on success, so a failed tile is freed here; after success copy
        // stays readable below because the mesh keeps it.
        if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            return refuse(path, "a tile does not fit the mesh");
        }
        polygonsRead += reinterpret_cast<const dtMeshHeader*>(copy)->polyCount;
    }
    if (!r.atEnd()) return refuse(path, "it holds more than its tiles");
    if (polygonsRead != polygons) return refuse(path, "its polygon count does not match its tiles");
    out.mesh = std::move(mesh);
    out.polygons = polygons;
    out.tiles = tiles;
    return NavCacheRead::Read;
}

// Copies the tiles as they stand in the live mesh. Detour keeps polygon flags inside that data, so
// flags cleared since the bake are stored as cleared. The polygon count is not checked here, but
// readNavMeshCache refuses a file where it differs from the tile headers.
bool writeNavMeshCache(const std::string& path, uint64_t key, const dtNavMesh& mesh, int polygons, int tiles) {
    size_t tileBytes = 0;
    // The 4 bytes added per tile are for the length written in front of its data.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->dataSize > 0) tileBytes += static_cast<size_t>(tile->dataSize) + 4;
    CacheWriter w(kNavMeshes, key, tileBytes + 96);
    const dtNavMeshParams& params = *mesh.getParams();
    w.put(params.orig);
    w.put(params.tileWidth);
    w.put(params.tileHeight);
    w.put(params.maxTiles);
    w.put(params.maxPolys);
    w.put(static_cast<int32_t>(polygons));
    w.put(static_cast<int32_t>(tiles));
    // In index order, which is the order the bake added them: read back, every polygon
    // keeps its reference.
    int written = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Slots that hold no tile are passed over; the bake leaves such slots for tiles where it
        // found no floor.
        if (!tile || !tile->header || !tile->data || tile->dataSize <= 0) continue;
        w.put(static_cast<uint32_t>(tile->dataSize));
        w.putBytes(tile->data, static_cast<size_t>(tile->dataSize));
        ++written;
    }
    // The reader would refuse a file whose tile count is wrong, as cut short or as holding more
    // than its tiles, so none is written.
    if (written != tiles) {
        log::warn("navigation", "the navigation mesh has {} tiles, not {}; no cache written", written, tiles);
        return false;
    }
    return w.replaceFile(path, "navigation");
}

}  // namespace gloam
