#pragma once
// The order blended surfaces are drawn in: every renderer of a view whose material blends,
// farthest from the eye first, so that each one is laid over what lies behind it. The
// distance is to the middle of the renderer's mesh; equal distances keep the order of the
// hierarchy. No GL: the transparent pass (gl/TransparentPass.h) draws in this order.

#include "platform/core/Types.h"
#include "platform/render/RenderList.h"

#include <vector>

namespace gloam {

// Whether the item's material blends (an item without a material is opaque).
bool isBlended(const DrawItem& item);

// Indices into `draws` of the blended items on `layers` inside the frustum, farthest from
// `eye` first. `out` keeps its capacity.
void orderBackToFront(const std::vector<DrawItem>& draws, LayerMask layers, const Frustum& frustum, Vec3 eye,
                      std::vector<int>& out);

}  // namespace gloam
