#pragma once
// A small depth image of the solid boxes in a view (walls, floors, doors, crates), drawn on
// the CPU each frame, that tells which objects lie wholly behind them, so that the GPU is
// never given the rooms behind a wall. A software rasteriser shades and sets up every
// triangle it is given, hidden or not, so this is where most of a frame goes in a level of
// many rooms.
//
// The answers are conservative: a pixel counts as covered only when a face covers all of
// it, and it keeps the farthest depth that face has over it; an object is hidden only when
// every pixel its box can touch is covered by a face nearer than the box's nearest corner.
// So nothing that could show on screen is ever left out; a gap narrower than a pixel here
// simply hides nothing. Depth is kept as 1 / w (w: the distance along the view), which is
// affine across the screen for a flat face; larger is nearer, 0 is nothing at all.
//
// No GL: tests and tools use it without a window. The image keeps its capacity from frame
// to frame, so a steady view draws without allocating.

#include "platform/core/Types.h"

#include <vector>

namespace gloam {

struct WorldBox;

class OcclusionBuffer {
public:
    // Starts a view: clears the image to "nothing drawn" at `width` x `height` pixels.
    void begin(const Mat4& viewProjection, Vec3 eye, int width, int height);

    // Draws the faces that look towards the eye of the box `model` makes of the unit cube
    // about the origin. A box round the eye draws nothing, a box whose matrix is not
    // finite neither.
    void addBox(const Mat4& model);

    // False only when the box is certainly hidden behind what was drawn.
    bool mayBeVisible(const WorldBox& box) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The depth image (1 / w, 0 where nothing covers a pixel), rows from the bottom.
    const std::vector<float>& depths() const { return m_depth; }

private:
    // Clip-space corners (x, y, z, w); the polygon is convex and planar.
    void drawPolygon(const Vec4* corners, int count);
    void fillConvex(const Vec3* screen, int count);

    Mat4 m_viewProjection{1.0f};
    Vec3 m_eye{0.0f};
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_depth;
};

}  // namespace gloam
