#pragma once
// Blended surfaces, drawn after the opaque ones of the same layers, farthest first
// (TransparentOrder.h), tested against the depth the opaque ones left and writing none of
// their own. An alpha material covers what lies behind it by its alpha: its back faces are
// drawn before its front faces, so a closed mesh shows its far side through its near one. An
// additive material (a glow, dust in a lamp's light) adds its light, both sides at once, in
// any order, lit by no lamp.

#include "platform/core/Types.h"
#include "platform/render/RenderList.h"

#include <vector>

namespace gloam::gl {

class SurfaceDrawer;

class TransparentPass {
public:
    TransparentPass();

    // The view's blended renderers on `layers`, in drawing order.
    void collect(const RenderList& list, LayerMask layers, const Frustum& frustum, Vec3 eye);
    const std::vector<int>& order() const { return m_order; }
    // With the surface program in use and the opaque surfaces drawn: draws the collected
    // ones; returns the draw calls made. Leaves blending off and depth writes on.
    int draw(const RenderList& list, SurfaceDrawer& drawer);

private:
    std::vector<int> m_order;
};

}  // namespace gloam::gl
