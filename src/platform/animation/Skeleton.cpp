/*
 * Reads skeletons out of scene documents and builds the bone tables that other code looks up by
 * index. The section loader checks each declared bone, reports mistakes with their place in the
 * document, and hands the skeleton to the asset store only if it found none. Bones go in through
 * addBone, parents first, so a bone's path and rest matrix can be worked out at once from its
 * parent's. The four lists of a skeleton grow together and share one index.
 */
#include "platform/animation/Skeleton.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/LoadContext.h"

#include <algorithm>

namespace gloam {
namespace {

struct BoneDeclaration {
    std::string name;
    std::string parent;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    GLOAM_RECORD(BoneDeclaration) {
        r.field("name", &BoneDeclaration::name);
        r.field("parent", &BoneDeclaration::parent);
        r.field("position", &BoneDeclaration::position);
        r.field("rotation", &BoneDeclaration::rotation);
    }
};

void loadSkeletonDeclaration(const DocNode& decl, LoadContext& ctx) {
    if (!decl.isMap()) {
        ctx.error(decl, "expected a skeleton declaration: {name: x, bones: [{name, parent, position, rotation}, ...]}");
        return;
    }
    // The context may already hold errors from other declarations. Comparing with this count at
    // the end lets a broken skeleton elsewhere leave this one unaffected.
    const size_t errorsBefore = ctx.errors().size();
    for (const auto& [key, value] : decl.entries())
        if (key->scalar() != "name" && key->scalar() != "bones")
            ctx.error(*key, "a skeleton has no key '" + key->scalar() + "' (keys: name, bones)");
    std::string name;
    const DocNode* nameNode = decl.get("name");
    if (!nameNode || !codec::readString(*nameNode, ctx, name) || name.empty()) {
        ctx.error(nameNode ? *nameNode : decl, "a skeleton declaration needs a name");
        return;
    }
    const DocNode* bones = decl.get("bones");
    if (!bones || !bones->isSequence() || bones->size() == 0) {
        ctx.error(bones ? *bones : decl, "skeleton '" + name + "' needs bones: a list of {name, parent, position}");
        return;
    }
    auto skeleton = std::make_unique<Skeleton>(name);
    // A bad bone is skipped and the loop goes on, so one load can report several mistakes. Bones
    // that hang from a skipped one are reported too, since find does not see their parent.
    for (size_t i = 0; i < bones->size(); ++i) {
        const DocNode& b = (*bones)[i];
        BoneDeclaration bone;
        codecOf<BoneDeclaration>().load(&bone, b, ctx);
        if (bone.name.empty()) {
            ctx.error(b, "a bone needs a name");
            continue;
        }
        if (i == 0 && !bone.parent.empty()) {
            ctx.error(b, "the first bone is the root: it has no parent");
            continue;
        }
        if (i > 0 && bone.parent.empty()) {
            ctx.error(b, "bone '" + bone.name + "' needs a parent declared above it (only the first bone is the root)");
            continue;
        }
        if (i > 0 && skeleton->find(bone.parent) < 0) {
            ctx.error(b, "bone '" + bone.name + "' hangs from '" + bone.parent + "', which is not declared above it");
            continue;
        }
        if (skeleton->find(bone.name) >= 0) {
            ctx.error(b, "skeleton '" + name + "' already has a bone '" + bone.name + "'");
            continue;
        }
        if (skeleton->boneCount() >= Skeleton::kMaxBones) {
            ctx.error(b, "a skeleton has at most " + std::to_string(Skeleton::kMaxBones) + " bones");
            break;
        }
        skeleton->addBone(bone.name, bone.parent, bone.position, bone.rotation);
    }
    if (ctx.errors().size() == errorsBefore) ctx.assets().add(std::move(skeleton));
}

// The bool exists so that its initialiser runs at start-up and ties the section name to the
// loader.
const bool g_registered = [] {
    AssetStore::registerSection("skeletons", loadSkeletonDeclaration);
    return true;
}();

}  // namespace

// The checks all come before the first push, so a refused bone leaves the lists unchanged and
// their indexes in step. The loader tests the same rules beforehand to report them at the node
// concerned.
int Skeleton::addBone(std::string_view name, std::string_view parent, Vec3 position, Quat rotation) {
    const int parentIndex = parent.empty() ? -1 : find(parent);
    const char* refusal = nullptr;
    if (name.empty()) refusal = "a bone needs a name";
    else if (find(name) >= 0) refusal = "the name is taken";
    else if (!parent.empty() && parentIndex < 0) refusal = "its parent is no bone of it";
    else if (parent.empty() && !m_bones.empty()) refusal = "it has a root already";
    else if (boneCount() >= kMaxBones) refusal = "it is full";
    if (refusal) {
        log::error("animation", "skeleton '{}': bone '{}' refused: {}", this->name(), name, refusal);
        return -1;
    }
    // mat4_cast gives a pure rotation only for a unit quaternion, so the rotation is normalised
    // before the matrix is made from it.
    m_bones.push_back({std::string(name), parentIndex, position, glm::normalize(rotation)});
    const Mat4 local = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(m_bones.back().rotation);
    if (parentIndex < 0) {
        m_paths.emplace_back(name);
        m_rest.push_back(local);
    } else {
        m_paths.push_back(m_paths[static_cast<size_t>(parentIndex)] + "/" + std::string(name));
        // The parent's rest matrix already holds the whole chain above it. With Hips at height 1.1
        // and Spine 0.2 above it, both unrotated, Spine's joint lands at 1.3.
        m_rest.push_back(m_rest[static_cast<size_t>(parentIndex)] * local);
    }
    m_inverseBind.push_back(glm::inverse(m_rest.back()));
    return boneCount() - 1;
}

int Skeleton::find(std::string_view name) const {
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace gloam
