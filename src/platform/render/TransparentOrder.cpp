/*
 * Filters a view's items down to the blended ones it can see, then sorts their indices by
 * distance.
 */
#include "platform/render/TransparentOrder.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace gloam {

// The item's renderer must be set; only its material may be null.
bool isBlended(const DrawItem& item) { return item.renderer->material && item.renderer->material->blended(); }

void orderBackToFront(const std::vector<DrawItem>& draws, LayerMask layers, const Frustum& frustum, Vec3 eye,
                      std::vector<int>& out) {
    out.clear();
    for (size_t i = 0; i < draws.size(); ++i) {
        const DrawItem& d = draws[i];
        if (!isBlended(d) || !layers.contains(d.layer) || !frustum.intersectsSphere(d.centre, d.radius) ||
            !frustum.intersectsBox(d.box))
            continue;
        out.push_back(static_cast<int>(i));
    }
    // Squared distances order the same as distances.
    auto distance2 = [&](int i) {
        const Vec3 d = draws[static_cast<size_t>(i)].centre - eye;
        return glm::dot(d, d);
    };
    // std::sort may swap equal entries, so ties go to the lower index: squared distances 9, 4, 9
    // at indices 0, 1, 2 give 0, 2, 1.
    std::sort(out.begin(), out.end(), [&](int a, int b) {
        const float da = distance2(a), db = distance2(b);
        return da > db || (da == db && a < b);
    });
}

}  // namespace gloam
