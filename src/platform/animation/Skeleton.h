#pragma once
// The bones of a figure in their rest pose, which is also the pose its skinned meshes are
// modelled in (the bind pose). Each bone sits at a position and rotation relative to its
// parent; the first bone is the root. Declared in a scene file's `skeletons:` section:
//
//   skeletons:
//     - name: Gaunt
//       bones:
//         - {name: Hips, position: [0, 1.1, 0]}
//         - {name: Spine, parent: Hips, position: [0, 0.2, 0]}
//         - {name: Jaw, parent: Skull, position: [0, -0.04, 0.03], rotation: [10, 0, 0]}
//
// Skeleton space is the space of the root bone's parent object. A bone's path is its chain
// of names from the root ("Hips/Spine/Chest"), the path of its scene object below that
// parent. At most kMaxBones bones; a parent is declared before its children.

#include "platform/core/Types.h"
#include "platform/scene/Assets.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

struct Bone {
    std::string name;
    int parent = -1;  // index of the parent bone; -1 for the root
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

class Skeleton : public Asset {
public:
    static constexpr int kMaxBones = 64;

    explicit Skeleton(std::string name) : Asset(std::move(name)) {}
    static const char* assetKind() { return "skeleton"; }
    const char* kind() const override { return assetKind(); }

    // Adds a bone under `parent` ("" for the root); the index, or -1 after a log line for a
    // repeated name, an unknown parent, a second root or one bone too many.
    int addBone(std::string_view name, std::string_view parent, Vec3 position, Quat rotation = Quat(1, 0, 0, 0));

    const std::vector<Bone>& bones() const { return m_bones; }
    int boneCount() const { return static_cast<int>(m_bones.size()); }
    // The bone's index, or -1.
    int find(std::string_view name) const;
    const std::string& path(int bone) const { return m_paths[static_cast<size_t>(bone)]; }
    // Rest pose of each bone in skeleton space, and its inverse (which takes a point of the
    // bind pose into the bone's own space).
    const Mat4& rest(int bone) const { return m_rest[static_cast<size_t>(bone)]; }
    const Mat4& inverseBind(int bone) const { return m_inverseBind[static_cast<size_t>(bone)]; }
    // A bone's origin in skeleton space (its joint).
    Vec3 joint(int bone) const { return Vec3(rest(bone)[3]); }

private:
    std::vector<Bone> m_bones;
    std::vector<std::string> m_paths;
    std::vector<Mat4> m_rest;
    std::vector<Mat4> m_inverseBind;
};

}  // namespace gloam
