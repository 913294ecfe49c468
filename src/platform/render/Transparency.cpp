/*
 * Reads an item's blend mode and sorts picked items by squared distance, which gives the same
 * order as the distance and saves a square root.
 */
#include "platform/render/Transparency.h"

#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace gloam {

BlendMode blendOf(const DrawItem& item) {
    // An item without a renderer counts as opaque too.
    const Material* m = item.renderer ? item.renderer->material : nullptr;
    return m ? m->blend : BlendMode::Opaque;
}

void farthestFirst(std::span<const DrawItem> draws, std::span<const int> picked, Vec3 eye, std::vector<int>& out) {
    out.assign(picked.begin(), picked.end());
    auto distance = [&](int i) {
        const Vec3 d = draws[static_cast<size_t>(i)].centre - eye;
        return glm::dot(d, d);
    };
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return distance(a) > distance(b); });
}

}  // namespace gloam
