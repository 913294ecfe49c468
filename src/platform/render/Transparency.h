#pragma once
// The order blended objects are drawn in, after the opaque ones: those that cover what is
// behind them by their alpha go farthest first, so each is laid over what lies beyond it;
// additive glows after them in any order (adding light does not depend on it). No GL:
// tests and tools use it without a window.

#include "platform/core/Types.h"
#include "platform/render/Material.h"
#include "platform/render/RenderList.h"

#include <span>
#include <vector>

namespace gloam {

// How a drawn object's material blends (opaque without a material).
BlendMode blendOf(const DrawItem& item);

// The entries of `picked` (indices into `draws`) ordered farthest from `eye` first, by the
// centre of each object's sphere; equally far ones keep the order of `picked`.
void farthestFirst(std::span<const DrawItem> draws, std::span<const int> picked, Vec3 eye, std::vector<int>& out);

}  // namespace gloam
