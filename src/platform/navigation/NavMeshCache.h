#pragma once
// Baked navigation meshes kept on disk, so that a scene whose static geometry has not
// changed is not baked again when it loads. A mesh is filed under a key made from all the
// bake reads: every triangle and its kind, the carved boxes, the bake settings and the
// format of the mesh data. The file is DATA_DIR/navcache/SCENE-KEY.nav and holds the
// mesh's tiles as the bake made them, with a checksum over the whole file; one file per
// scene is kept (writing a new one removes the scene's older ones).
//
// A file that is cut short, damaged, of another key or of another format is refused with a
// log line and the caller bakes again; a file is written to a temporary name and renamed
// into place, so a process killed while writing leaves no half file behind.

#include "platform/navigation/NavMeshBake.h"

#include <cstdint>
#include <string>

namespace gloam {

uint64_t navMeshCacheKey(const NavGeometry& geometry, const NavBakeSettings& settings);

// DATA_DIR/navcache/SCENE-KEY.nav, the scene's name reduced to letters, digits, '-' and '_'.
std::string navMeshCachePath(const std::string& dataDir, const std::string& sceneName, uint64_t key);

enum class NavCacheRead {
    Read,     // `out` holds the mesh
    Missing,  // no file under that name
    Refused,  // a file, but not one to use (logged)
};

NavCacheRead readNavMeshCache(const std::string& path, uint64_t key, NavBakeResult& out);

// False (after a log line) when the file cannot be written; the game goes on without it.
bool writeNavMeshCache(const std::string& path, uint64_t key, const dtNavMesh& mesh, int polygons, int tiles);

}  // namespace gloam
