#pragma once
// Draws a skinned mesh posed by the bones of its skeleton: scene objects below `rootBone`
// (the skeleton's first bone), one per bone, at the paths the skeleton names
// ("Hips/Spine/Chest" is rootBone/Spine/Chest). When it wakes it puts every bone object in
// its rest pose; animators then move them, and objects hung below a bone (an eye, a light,
// a prop in a hand) go along. The mesh is modelled in the space of rootBone's parent, so
// the renderer sits on that object or on one at the same pose.
//
//   - SkinnedMeshRenderer: {mesh: MonsterSkin, material: MonsterSkin, rootBone: Body/Hips}
//
// A mesh without bone weights, a missing bone object or a root bone that is not the
// skeleton's first bone is logged once; then the mesh draws in its bind pose.

#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"

#include <span>
#include <vector>

namespace gloam {

class Skeleton;

class SkinnedMeshRenderer : public MeshRenderer {
    GLOAM_COMPONENT(SkinnedMeshRenderer)
public:
    Ref<Transform> rootBone;

    void awake() override;

    // The bone matrices of the current pose in the space this renderer draws in (see
    // Skinning.h); empty when the mesh draws unposed.
    std::span<const Mat4> palette() const;
    const Skeleton* skeleton() const { return mesh ? mesh->skeleton : nullptr; }
    // The scene object of a bone, or nullptr before the bones are found.
    Transform* bone(int index) const;

private:
    // Finds the bone objects (again, when the mesh has changed) and says whether they are all there.
    bool bindBones() const;

    mutable std::vector<Ref<Transform>> m_bones;
    mutable const Mesh* m_boundMesh = nullptr;
    mutable bool m_complete = false;
    mutable bool m_reported = false;
    mutable std::vector<Mat4> m_world;
    mutable std::vector<Mat4> m_palette;
};

}  // namespace gloam
