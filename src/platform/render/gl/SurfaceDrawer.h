#pragma once
// What the renderer's passes ask of the renderer that owns the GPU copies of meshes: draw
// one renderer's mesh with the program in use. The shadow pass sets its own matrices first;
// the transparent pass lets the renderer set the material and lights as for any surface.

namespace gloam {
class MeshRenderer;
struct DrawItem;
}  // namespace gloam

namespace gloam::gl {

class SurfaceDrawer {
public:
    virtual ~SurfaceDrawer() = default;
    // Binds the mesh and draws it; false when the mesh has nothing to draw.
    virtual bool drawMesh(const MeshRenderer& renderer) = 0;
    // With the surface program in use: the object's material, pose and lights (none when
    // `lit` is false), then its mesh.
    virtual void drawSurface(const DrawItem& item, bool lit) = 0;
};

}  // namespace gloam::gl
