#pragma once
// Meshes and textures that a renderer has copied to the GPU note their ids here when they
// are destroyed; the renderer frees those copies at the start of its next frame. Without
// it, every scene load (a level tried again, a game watched again) would leave the copies of
// the meshes and textures it replaced on the GPU until the window closes. Only assets that
// were copied note anything, so runs without a window keep no list.

#include <cstdint>
#include <vector>

namespace gloam::gpu_copies {

enum class Kind { Mesh, Texture };

// From the destructor of an asset that a renderer copied.
void noteDestroyed(Kind kind, uint64_t id);
// The ids noted since the last call, moved into `out` (cleared first).
void takeDestroyed(Kind kind, std::vector<uint64_t>& out);

}  // namespace gloam::gpu_copies
