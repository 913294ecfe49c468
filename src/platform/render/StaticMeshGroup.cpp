/*
 * Merges the plain mesh renderers below an object into one mesh per material and layer when it
 * starts. `collect` gathers them, `start` bakes their geometry into new child objects and disables
 * the originals, and `onDestroy` detaches the merged meshes. The component owns those meshes,
 * while the renderers that draw them hold plain pointers. Parts moved after the start do not move
 * in the merged mesh.
 */
#include "platform/render/StaticMeshGroup.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>

namespace gloam {

void StaticMeshGroup::collect(Transform& t, std::vector<MeshRenderer*>& out) const {
    for (Transform* child : t.children()) {
        SceneObject& o = child->sceneObject();
        // A kept or inactive object takes its whole subtree out of the merge, since the recursion
        // is skipped as well.
        if (!o.activeSelf() || std::find(keep.begin(), keep.end(), o.name()) != keep.end()) continue;
        // The type must match exactly: a renderer of a derived class may draw in its own way, so
        // it is left alone.
        for (const auto& c : o.components())
            if (&c->type() == &MeshRenderer::staticType() && c->enabled()) {
                auto* r = static_cast<MeshRenderer*>(c.get());
                if (r->mesh && !r->mesh->skinned() && r->mesh->problem().empty()) out.push_back(r);
            }
        collect(*child, out);
    }
}

void StaticMeshGroup::start() {
    std::vector<MeshRenderer*> renderers;
    // Gathered before any merged object exists, so the new renderers cannot be collected
    // themselves.
    collect(transform(), renderers);
    // Group by material and layer, in the order they are first met.
    struct Group {
        Material* material;
        int layer;
    };
    std::vector<Group> groups;
    auto sameGroup = [](const Group& g, const MeshRenderer& r) {
        return g.material == r.material && g.layer == r.sceneObject().layer();
    };
    for (MeshRenderer* r : renderers)
        if (std::none_of(groups.begin(), groups.end(), [&](const Group& g) { return sameGroup(g, *r); }))
            groups.push_back({r->material, r->sceneObject().layer()});
    // The merged objects hang below this one, so vertices are stored in its space. With the group
    // at x = 10, unturned and unscaled, a part at x = 12 is baked at x = 2.
    const Mat4 toGroup = transform().worldToLocal();
    for (const Group& g : groups) {
        const std::string name = "Merged " + (g.material ? g.material->name() : std::string("(no material)"));
        auto mesh = std::make_unique<Mesh>(sceneObject().path() + "/" + name);
        bool shadows = false;
        for (MeshRenderer* r : renderers) {
            if (!sameGroup(g, *r)) continue;
            meshgen::append(*mesh, *r->mesh, toGroup * r->transform().localToWorld());
            // One part that casts shadows makes the whole merged mesh cast them.
            shadows = shadows || r->castShadows;
            // Disabled rather than removed: the objects stay in the scene, and `RenderList::visit`
            // passes over the renderer.
            r->setEnabled(false);
            ++m_merged;
        }
        SceneObject& holder = scene().createObject(name, &transform());
        holder.setLayer(g.layer);
        auto* drawn = holder.addComponent<MeshRenderer>();
        drawn->mesh = mesh.get();
        drawn->material = g.material;
        drawn->castShadows = shadows;
        m_made.emplace_back(drawn);
        // Moving the pointer leaves the mesh at the same address, so `drawn->mesh` stays valid.
        m_meshes.push_back(std::move(mesh));
    }
    log::debug("render", "StaticMeshGroup on '{}': {} renderers merged into {}", sceneObject().path(), m_merged,
               m_meshes.size());
}

// A merged renderer may already be gone, hence the check. One without a mesh is skipped by
// `RenderList::visit`. The original renderers are not switched on again here.
void StaticMeshGroup::onDestroy() {
    // The merged meshes die with this component; what draws them must not outlive them.
    for (const Ref<MeshRenderer>& r : m_made)
        if (MeshRenderer* drawn = r.get()) drawn->mesh = nullptr;
}

GLOAM_COMPONENT_BEGIN(StaticMeshGroup)
    t.field("keep", &StaticMeshGroup::keep);
    t.state("m_merged", &StaticMeshGroup::m_merged);
GLOAM_COMPONENT_END

}  // namespace gloam
