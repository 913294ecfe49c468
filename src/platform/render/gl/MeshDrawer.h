#pragma once
// What the shadow pass asks of the renderer that keeps the GPU copies of meshes: draw one
// renderer's mesh with the program in use, whose matrices the pass has set.

namespace gloam {
class MeshRenderer;
}  // namespace gloam

namespace gloam::gl {

class MeshDrawer {
public:
    virtual ~MeshDrawer() = default;
    // Binds the mesh and draws it; false when the mesh has nothing to draw.
    virtual bool drawMesh(const MeshRenderer& renderer) = 0;
};

}  // namespace gloam::gl
