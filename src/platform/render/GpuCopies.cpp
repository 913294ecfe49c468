#include "platform/render/GpuCopies.h"

#include <mutex>

namespace gloam::gpu_copies {
namespace {

// Textures may be generated on worker threads, so the lists are guarded.
std::mutex g_mutex;
std::vector<uint64_t> g_destroyed[2];

std::vector<uint64_t>& listOf(Kind kind) { return g_destroyed[kind == Kind::Mesh ? 0 : 1]; }

}  // namespace

void noteDestroyed(Kind kind, uint64_t id) {
    std::lock_guard lock(g_mutex);
    listOf(kind).push_back(id);
}

void takeDestroyed(Kind kind, std::vector<uint64_t>& out) {
    out.clear();
    std::lock_guard lock(g_mutex);
    out.swap(listOf(kind));
}

}  // namespace gloam::gpu_copies
