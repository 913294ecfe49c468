/*
 * Works out skinning matrices and applies them to vertices on the CPU. `palette` makes one matrix
 * per bone, and `pose` blends up to four of them for each vertex by its weights.
 */
#include "platform/render/Skinning.h"

#include "platform/animation/Skeleton.h"
#include "platform/render/Mesh.h"

#include <algorithm>

namespace gloam::skinning {

void palette(const Skeleton& skeleton, std::span<const Mat4> bones, const Mat4& meshToWorld, std::span<Mat4> out) {
    const Mat4 worldToMesh = glm::inverse(meshToWorld);
    // The shortest of the three lengths wins, so no span is overrun; entries of `out` past it keep
    // their old values.
    const size_t n = std::min({bones.size(), out.size(), static_cast<size_t>(skeleton.boneCount())});
    for (size_t i = 0; i < n; ++i) out[i] = worldToMesh * bones[i] * skeleton.inverseBind(static_cast<int>(i));
}

void pose(const Mesh& mesh, std::span<const Mat4> palette, std::vector<Vec3>& positions, std::vector<Vec3>& normals) {
    const size_t n = mesh.positions.size();
    positions.resize(n);
    // Normals that do not match the positions in number are dropped, and the result is empty.
    // Joints or weights that do not match make the mesh count as unskinned, and it is copied
    // unchanged.
    normals.resize(mesh.normals.size() == n ? n : 0);
    const bool skinned = mesh.joints.size() == n && mesh.weights.size() == n;
    for (size_t v = 0; v < n; ++v) {
        if (!skinned) {
            positions[v] = mesh.positions[v];
            if (!normals.empty()) normals[v] = mesh.normals[v];
            continue;
        }
        Mat4 blend(0.0f);
        for (int k = 0; k < 4; ++k) {
            const float w = mesh.weights[v][k];
            const size_t bone = mesh.joints[v][k];
            // Weights are not rescaled, so those used should sum to 1.
            if (w > 0 && bone < palette.size()) blend += palette[bone] * w;
        }
        positions[v] = Vec3(blend * Vec4(mesh.positions[v], 1.0f));
        if (!normals.empty()) {
            const Vec3 turned = glm::mat3(blend) * mesh.normals[v];
            // Normalising a zero vector would give NaN, so a normal that the blend collapses keeps
            // its bind direction.
            normals[v] = glm::dot(turned, turned) > 0 ? glm::normalize(turned) : mesh.normals[v];
        }
    }
}

}  // namespace gloam::skinning
