/*
 * Ties a skinned mesh to the scene objects that act as its bones and produces the matrices that
 * pose it. `bindBones` finds the objects and caches the result; `awake`, `bone` and `palette` go
 * through it first and do without bones when it fails. `palette` then reads the bones' current
 * world matrices and hands them to `skinning::palette`. The const methods write the mutable
 * caches, so calls on one renderer must not overlap between threads.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/animation/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/render/Skinning.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// Reserving for the largest skeleton here lets later palettes of up to that size be built without
// allocating. When binding fails, no object's pose is touched.
void SkinnedMeshRenderer::awake() {
    m_world.reserve(Skeleton::kMaxBones);
    m_palette.reserve(Skeleton::kMaxBones);
    m_bones.reserve(Skeleton::kMaxBones);
    if (!bindBones()) return;
    // The rest pose, which the mesh is modelled in.
    const Skeleton& s = *skeleton();
    for (int i = 0; i < s.boneCount(); ++i) {
        Transform* t = m_bones[static_cast<size_t>(i)].get();
        t->setLocalPosition(s.bones()[static_cast<size_t>(i)].position);
        t->setLocalRotation(s.bones()[static_cast<size_t>(i)].rotation);
        t->setLocalScale(Vec3(1.0f));
    }
}

bool SkinnedMeshRenderer::bindBones() const {
    // A finished or refused search stands until `mesh` changes; changing `rootBone` alone does not
    // start another. With no mesh nothing is reported, so a mesh assigned later is still bound.
    if (m_boundMesh == mesh && (m_complete || m_reported)) return m_complete;
    m_boundMesh = mesh;
    m_complete = false;
    m_bones.clear();
    // `m_reported` is never cleared, so a renderer logs one refusal in its life. A partly filled
    // `m_bones` may remain, but `m_complete` stays false and keeps callers away from it.
    auto refuse = [&](const std::string& why) {
        if (!m_reported)
            log::error("render", "SkinnedMeshRenderer on '{}': {}; the mesh draws in its bind pose", sceneObject().path(), why);
        m_reported = true;
        return false;
    };
    if (!mesh) return false;
    const Skeleton* s = skeleton();
    if (!mesh->skinned() || !s) return refuse("mesh '" + mesh->name() + "' has no bone weights");
    Transform* root = rootBone.get();
    if (!root) return refuse("it has no rootBone");
    const std::string& rootName = s->bones().front().name;
    if (root->sceneObject().name() != rootName)
        return refuse("rootBone '" + root->sceneObject().path() + "' is not skeleton '" + s->name() + "''s first bone '" +
                      rootName + "'");
    for (int i = 0; i < s->boneCount(); ++i) {
        const std::string& path = s->path(i);
        // Paths start with the root's own name, which is cut off with its slash: under root
        // "Hips", "Hips/Spine/Chest" is looked up as "Spine/Chest". Bone 0 has nothing after its
        // name, so it is taken directly.
        Transform* t = i == 0 ? root : root->find(std::string_view(path).substr(rootName.size() + 1));
        if (!t) return refuse("bone '" + path + "' has no object below '" + root->sceneObject().path() + "'");
        m_bones.emplace_back(t);
    }
    m_complete = true;
    return true;
}

Transform* SkinnedMeshRenderer::bone(int index) const {
    if (!bindBones() || index < 0 || static_cast<size_t>(index) >= m_bones.size()) return nullptr;
    return m_bones[static_cast<size_t>(index)].get();
}

// The returned span views `m_palette`, so the next call overwrites what it shows.
std::span<const Mat4> SkinnedMeshRenderer::palette() const {
    if (!bindBones()) return {};
    const Skeleton& s = *skeleton();
    const size_t n = static_cast<size_t>(s.boneCount());
    m_world.resize(n);
    m_palette.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Transform* t = m_bones[i].get();
        // A bone destroyed since: its rest place under the renderer.
        m_world[i] = t ? t->localToWorld() : transform().localToWorld() * s.rest(static_cast<int>(i));
    }
    skinning::palette(s, m_world, transform().localToWorld(), m_palette);
    return m_palette;
}

GLOAM_COMPONENT_BEGIN(SkinnedMeshRenderer)
    t.inherits<MeshRenderer>();
    t.field("rootBone", &SkinnedMeshRenderer::rootBone);
GLOAM_COMPONENT_END

}  // namespace gloam
