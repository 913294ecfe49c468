#include "platform/navigation/NavMeshCache.h"

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace gloam {
namespace {

constexpr char kMagic[4] = {'G', 'N', 'A', 'V'};
// Raised whenever the file layout or the bake's output changes for the same input.
constexpr uint32_t kFormat = 1;
constexpr uintmax_t kLargestFile = 256u << 20;
constexpr int kLargestTileCount = 1 << 16;

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

template <class T>
uint64_t hashValue(uint64_t h, const T& value) {
    return fnv1a(&value, sizeof value, h);
}

template <class T>
uint64_t hashArray(uint64_t h, const std::vector<T>& values) {
    h = hashValue(h, static_cast<uint64_t>(values.size()));
    return values.empty() ? h : fnv1a(values.data(), values.size() * sizeof(T), h);
}

class Writer {
public:
    template <class T>
    void put(const T& value) {
        putBytes(&value, sizeof value);
    }
    void putBytes(const void* data, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size);
        if (size > 0) std::memcpy(bytes.data() + at, data, size);
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    bool get(T& value) {
        if (m_size - m_at < sizeof value) return false;
        std::memcpy(&value, m_data + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    const uint8_t* take(size_t size) {
        if (m_size - m_at < size) return nullptr;
        const uint8_t* p = m_data + m_at;
        m_at += size;
        return p;
    }
    bool atEnd() const { return m_at == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The checks Detour itself leaves to the caller: the tile's parts fill exactly the data
// it came with, and every polygon names vertices and detail triangles that exist.
const char* tileProblem(const uint8_t* data, size_t size) {
    if (size < sizeof(dtMeshHeader)) return "a tile too short for its header";
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile of another format";
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return "a tile with impossible counts";
    if (h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount) return "a tile with impossible counts";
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
        if (static_cast<int64_t>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<int64_t>(d.triBase) + d.triCount > h.detailTriCount)
            return "a polygon's detail outside the tile";
    }
    return nullptr;
}

NavCacheRead refuse(const std::string& path, const char* why) {
    log::warn("navigation", "the navigation cache {} is not used: {}; the mesh is baked again", path, why);
    return NavCacheRead::Refused;
}

std::string safeName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out.empty() ? std::string("scene") : out;
}

}  // namespace

uint64_t navMeshCacheKey(const NavGeometry& geometry, const NavBakeSettings& s) {
    uint64_t h = fnv1a(kMagic, sizeof kMagic);
    h = hashValue(h, kFormat);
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
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return (std::filesystem::path(dataDir) / "navcache" / (safeName(sceneName) + "-" + hex + ".nav")).string();
}

NavCacheRead readNavMeshCache(const std::string& path, uint64_t key, NavBakeResult& out) {
    out = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return NavCacheRead::Missing;
    const uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) return refuse(path, "it cannot be read");
    if (fileSize > kLargestFile) return refuse(path, "it is larger than any navigation mesh");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(fileSize));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return refuse(path, "it cannot be read");

    if (bytes.size() < sizeof kMagic + sizeof(uint64_t)) return refuse(path, "it is cut short");
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (fnv1a(bytes.data(), body) != checksum) return refuse(path, "its checksum does not match (damaged or cut short)");

    Reader r(bytes.data(), body);
    char magic[4];
    uint32_t format = 0;
    uint64_t fileKey = 0;
    if (!r.get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return refuse(path, "it is no navigation cache");
    if (!r.get(format) || format != kFormat) return refuse(path, "it is of another format");
    if (!r.get(fileKey) || fileKey != key) return refuse(path, "it was baked from other geometry");
    dtNavMeshParams params{};
    int32_t polygons = 0, tiles = 0;
    if (!r.get(params.orig) || !r.get(params.tileWidth) || !r.get(params.tileHeight) || !r.get(params.maxTiles) ||
        !r.get(params.maxPolys) || !r.get(polygons) || !r.get(tiles))
        return refuse(path, "it is cut short");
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
        auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!copy) return refuse(path, "there is no memory for its tiles");
        std::memcpy(copy, data, size);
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

bool writeNavMeshCache(const std::string& path, uint64_t key, const dtNavMesh& mesh, int polygons, int tiles) {
    size_t tileBytes = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->dataSize > 0) tileBytes += static_cast<size_t>(tile->dataSize) + 4;
    Writer w;
    w.bytes.reserve(tileBytes + 128);
    w.put(kMagic);
    w.put(kFormat);
    w.put(key);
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
        if (!tile || !tile->header || !tile->data || tile->dataSize <= 0) continue;
        w.put(static_cast<uint32_t>(tile->dataSize));
        w.putBytes(tile->data, static_cast<size_t>(tile->dataSize));
        ++written;
    }
    if (written != tiles) {
        log::warn("navigation", "the navigation mesh has {} tiles, not {}; no cache written", written, tiles);
        return false;
    }
    w.put(fnv1a(w.bytes.data(), w.bytes.size()));
    return replaceCacheFile(path, w.bytes, "navigation", "navigation cache");
}

}  // namespace gloam
