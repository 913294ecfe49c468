#pragma once
// Posing a skinned mesh: the bone matrices that carry its bind pose to where the bones are
// now, and the same blend the vertex shader makes, on the CPU (for tests and tools).
//
// A vertex v of the bind pose, following bone i with weight w_i, lands at
//   sum_i w_i * palette[i] * v,  palette[i] = meshToWorld^-1 * boneToWorld_i * inverseBind_i,
// in the space of the renderer that draws the mesh.

#include "platform/core/Types.h"

#include <span>
#include <vector>

namespace gloam {

class Mesh;
class Skeleton;

namespace skinning {

// `bones` holds each bone's current world matrix (skeleton order).
void palette(const Skeleton& skeleton, std::span<const Mat4> bones, const Mat4& meshToWorld, std::span<Mat4> out);

// The mesh's positions and normals blended by `palette` (one matrix per skeleton bone).
void pose(const Mesh& mesh, std::span<const Mat4> palette, std::vector<Vec3>& positions, std::vector<Vec3>& normals);

}  // namespace skinning
}  // namespace gloam
