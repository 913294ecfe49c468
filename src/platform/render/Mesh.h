#pragma once
// A triangle mesh in memory, shared by drawing and physics: a position per vertex, with
// optional normals and texture coordinates (one per position), and three indices per
// triangle.
//
// Winding: the engine looks along +Z with +X to the right and +Y up (Transform::forward,
// right, up). Seen that way from in front of a face, its corners run counter-clockwise,
// so cross(b - a, c - a) points behind the face (against its normal); a view transform
// that flips Z for OpenGL sees them counter-clockwise, GL's default front face.
//
// Built-in primitives answer to these names wherever a mesh is named (a `Mesh*` field
// in a scene file, AssetStore::find<Mesh>):
//   box       1 x 1 x 1 cube about the origin
//   plane     10 x 10 on XZ facing +Y, 10 x 10 quads
//   quad      1 x 1 on XY facing -Z
//   sphere    diameter 1
//   capsule   height 2, diameter 1, along Y
//   cylinder  height 2, diameter 1, along Y, with caps
//   cone      height 2 along Y, its point at the top, a base of diameter 1 with a cap
//
// After editing the arrays of a mesh, call markChanged(): the renderer uploads again and
// mesh colliders rebuild when the version moves.
//
// A skinned mesh also names up to four bones of its skeleton per vertex, with weights that
// sum to 1 (SkinnedMeshRenderer draws it posed by those bones).

#include "platform/core/Types.h"
#include "platform/scene/Assets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Skeleton;

class Mesh : public Asset {
public:
    explicit Mesh(std::string name);
    ~Mesh() override;

    static const char* assetKind() { return "mesh"; }
    const char* kind() const override { return assetKind(); }

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // empty, or one per position
    std::vector<Vec2> uvs;      // empty, or one per position
    std::vector<uint32_t> indices;

    // Skinning: empty, or one entry per position.
    std::vector<glm::u8vec4> joints;  // bone indices into `skeleton`
    std::vector<Vec4> weights;        // their shares, summing to 1
    const Skeleton* skeleton = nullptr;
    bool skinned() const { return !joints.empty(); }

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }

    struct Bounds {
        Vec3 min{0.0f};
        Vec3 max{0.0f};
    };
    // A box that holds the mesh in every pose it is drawn in, for meshes whose vertices move
    // (skinned ones); bounds() answers with it when it is set.
    Bounds poseBounds;
    bool hasPoseBounds = false;
    // The box around all positions (or the pose box when set); zero when there are none.
    Bounds bounds() const;

    // What makes the arrays unusable (an index out of range, an index count that is not a
    // multiple of 3, a normal or uv count that disagrees with the positions, a position
    // that is not finite, bone data without a skeleton, a bone past it, weights that do not
    // sum to 1), or "" when the mesh is fine.
    std::string problem() const;

    // Unique within the process, so caches never confuse a freed mesh with a new one.
    uint64_t id() const { return m_id; }
    uint64_t version() const { return m_version; }
    void markChanged() { ++m_version; }
    // True while the mesh is the box primitive as built: a closed box that fills its bounds,
    // so the renderer may let it hide what lies behind it. An edit (markChanged) ends it.
    bool isSolidBox() const { return m_solidBoxVersion == m_version; }
    // A renderer holds a copy of it: its destruction is told to the renderer (GpuCopies.h).
    void markCopiedToGpu() const { m_copiedToGpu = true; }

    // A new copy of a built-in primitive, or nullptr for a name that is none.
    static std::unique_ptr<Mesh> primitive(std::string_view name);
    static const std::vector<std::string>& primitiveNames();

private:
    std::string skinProblem() const;

    uint64_t m_id;
    uint64_t m_version = 1;
    uint64_t m_solidBoxVersion = 0;
    mutable bool m_copiedToGpu = false;
};

}  // namespace gloam
