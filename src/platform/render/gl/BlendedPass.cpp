// The renderer's pass of blended materials (Transparency.h): after the opaque objects of a
// view, over them, testing depth against them but writing none of its own. Additive glows
// are lit by no lamp (drawSorted() gives them none) and the surface shader fades them
// edge-on and into black fog.

#include "platform/render/Transparency.h"
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>

namespace gloam::gl {

void Renderer::takeOutBlended(Vec3 eye) {
    m_alpha.clear();
    m_additive.clear();
    m_picked.clear();
    const auto& draws = m_list.draws();
    auto blended = [&](const SortEntry& e) { return blendOf(draws[static_cast<size_t>(e.index)]) != BlendMode::Opaque; };
    for (const SortEntry& e : m_order) {
        if (!blended(e)) continue;
        if (blendOf(draws[static_cast<size_t>(e.index)]) == BlendMode::Alpha) m_picked.push_back(e.index);
        else m_additive.push_back(e);
    }
    if (m_picked.empty() && m_additive.empty()) return;
    std::erase_if(m_order, blended);
    farthestFirst(draws, m_picked, eye, m_farFirst);
    for (int index : m_farFirst) m_alpha.push_back({0.0f, index});
}

void Renderer::drawBlended() {
    if (m_alpha.empty() && m_additive.empty()) return;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // The colour blends; the target keeps its own alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Each pane's far side, then its near side, before the next nearer pane: a closed mesh
    // shows its back through its front, and a web or a quad seen from behind still shows.
    for (const SortEntry& e : m_alpha) {
        glCullFace(GL_FRONT);
        drawSorted({&e, 1});
        glCullFace(GL_BACK);
        drawSorted({&e, 1});
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDisable(GL_CULL_FACE);
    drawSorted(m_additive);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace gloam::gl
