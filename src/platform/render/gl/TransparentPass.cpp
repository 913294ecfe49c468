/*
 * Draws blended surfaces in the order collect() stored, switching blend and culling state by
 * material. m_order holds indices into the render list's draws, so draw() needs the same list,
 * unchanged since collect().
 */
#include "platform/render/gl/TransparentPass.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TransparentOrder.h"
#include "platform/render/gl/SurfaceDrawer.h"

#include <epoxy/gl.h>

namespace gloam::gl {

TransparentPass::TransparentPass() { m_order.reserve(512); }

void TransparentPass::collect(const RenderList& list, LayerMask layers, const Frustum& frustum, Vec3 eye) {
    orderBackToFront(list.draws(), layers, frustum, eye, m_order);
}

int TransparentPass::draw(const RenderList& list, SurfaceDrawer& drawer) {
    if (m_order.empty()) return 0;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    int calls = 0;
    const auto& draws = list.draws();
    for (int index : m_order) {
        const DrawItem& d = draws[static_cast<size_t>(index)];
        if (d.renderer->material->blend == BlendMode::Additive) {
            // The alpha factors zero and one keep the framebuffer's alpha; the colour is added,
            // scaled by source alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDisable(GL_CULL_FACE);
            drawer.drawSurface(d, false);
            ++calls;
            continue;
        }
        // The window keeps its own alpha; only the colour blends.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        drawer.drawSurface(d, true);
        glCullFace(GL_BACK);
        drawer.drawSurface(d, true);
        calls += 2;
    }
    // Puts back culling of back faces, the strict depth test and depth writes; with writes left
    // off, a later depth clear would do nothing.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace gloam::gl
