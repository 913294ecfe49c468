#pragma once
// Meshes made in code beyond the primitives: surfaces of revolution (lathe), lofts between
// cross-sections, extrusions of an outline along a path, Loop subdivision, displacement by
// noise, smooth normals and the merge of many meshes into one. Every generator appends to
// the mesh it is given, with normals and texture coordinates, in the winding of Mesh.h
// (faces counter-clockwise seen from in front), and leaves out triangles without area.
//
// Scene files name such meshes in a `meshes:` section (MeshDeclaration.cpp).

#include "platform/core/Types.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace gloam::meshgen {

// `points` corners of an ellipse with these radii, counter-clockwise from +x.
std::vector<Vec2> ellipse(int points, Vec2 radii = {1, 1});

// Revolves a profile of (radius, height) points about the Y axis. The profile may run up
// or down; the solid it bounds with the axis is the inside. An end on the axis closes the
// surface at a pole; an end off it gets a flat cap when `caps` is set.
void lathe(Mesh& out, std::span<const Vec2> profile, int segments, bool caps = true);

// One cross-section of a loft: the outline scaled by `size` in the plane through `centre`
// across the loft's direction there, turned by `twist` degrees about that direction. A
// section of size 0 closes the loft at a point.
struct LoftSection {
    Vec3 centre{0.0f};
    Vec2 size{1, 1};
    float twist = 0;
};

// Joins the sections in order with the same outline (counter-clockwise in its plane, seen
// looking back along the loft). The outline's y axis follows `up` where the loft runs
// across it, carried smoothly along the sections (no sudden flips on bends). Open ends get
// flat caps when `caps` is set.
void loft(Mesh& out, std::span<const Vec2> outline, std::span<const LoftSection> sections, Vec3 up = {0, 1, 0},
          bool caps = true);

// Sweeps the outline along a path of points; `scales` (empty, or one per point) sizes it.
void extrude(Mesh& out, std::span<const Vec2> outline, std::span<const Vec3> path, std::span<const float> scales = {},
             Vec3 up = {0, 1, 0}, bool caps = true);

// Vertices at the same position (closer than `epsilon`) share one id: the mesh's shape as
// opposed to its texture seams. Returns the number of ids.
int weldPositions(const Mesh& mesh, std::vector<int>& idOfVertex, float epsilon = 1e-5f);

// Normals from the faces, weighted by their angle at each corner and shared across texture
// seams; faces that meet at more than `creaseDegrees` keep a hard edge.
void smoothNormals(Mesh& mesh, float creaseDegrees = 60.0f);

// Loop subdivision, `levels` times: each triangle becomes four and the surface rounds off.
// Texture coordinates are interpolated linearly (seams stay seams); bone weights follow the
// positions. Normals are made anew.
void subdivide(Mesh& mesh, int levels = 1);

// Fractal value noise in about -1..1, smooth, the same for the same point and seed.
float noise(Vec3 p, int octaves = 3, uint32_t seed = 0);

// Moves every vertex along its normal by amplitude x noise(position x frequency), then
// makes the normals anew. Vertices at one position move together, so seams stay closed.
struct Displacement {
    float amplitude = 0.02f;
    float frequency = 4.0f;
    int octaves = 3;
    int seed = 0;
};
void displace(Mesh& mesh, const Displacement& d);
// The same with a field of one's own: offset(position, normal) in metres along the normal.
void displace(Mesh& mesh, const std::function<float(Vec3, Vec3)>& offset);

// Appends `part` moved by `transform` (normals follow; a mirroring transform keeps faces
// facing out). Bone data is kept only when both meshes carry it.
void append(Mesh& out, const Mesh& part, const Mat4& transform);

}  // namespace gloam::meshgen
