#pragma once
// A lamp that turns red for good when the player walks into this object's trigger volume:
// the renderer of Lamp1 (taken when the component loads) gets MaterialRed. Other tags do
// nothing.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Material;
class MeshRenderer;

class ChangeMaterials : public Component {
    GLOAM_COMPONENT(ChangeMaterials)
public:
    Ref<SceneObject> Lamp1;

private:
    Ref<MeshRenderer> Mesh1;

public:
    Material* MaterialRed = nullptr;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace gloam
