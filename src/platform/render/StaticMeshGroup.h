#pragma once
// Level geometry drawn as few meshes: before the first frame, the meshes of the renderers
// below this object (walls, floors, fittings that never move) are merged, by material and
// layer, into one mesh each, drawn by a renderer on a child object "Merged <material>"; the
// originals stop drawing (their colliders stay). Skinned renderers, disabled ones and
// those under an object whose name is in `keep` (a door that swings) are left alone.
//
//   - name: Walls
//     components: [StaticMeshGroup: {keep: [Doors]}]

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Registry.h"

#include <memory>
#include <string>
#include <vector>

namespace gloam {

class MeshRenderer;

class StaticMeshGroup : public Component {
    GLOAM_COMPONENT(StaticMeshGroup)
public:
    std::vector<std::string> keep;

    void start() override;
    void onDestroy() override;

private:
    void collect(Transform& t, std::vector<MeshRenderer*>& out) const;

    std::vector<std::unique_ptr<Mesh>> m_meshes;
    std::vector<Ref<MeshRenderer>> m_made;
    int m_merged = 0;
};

}  // namespace gloam
