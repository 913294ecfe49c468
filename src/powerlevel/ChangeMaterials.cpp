/*
 * Swaps the material on another object's renderer when the player enters; awake() looks that
 * renderer up once and the trigger handler relies on it.
 */
#include "powerlevel/ChangeMaterials.h"

#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"

namespace gloam {

void ChangeMaterials::awake() { Mesh1 = Lamp1->getComponent<MeshRenderer>(); }

void ChangeMaterials::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // A later entry repeats the same assignment, as nothing here keeps the former material.
    Mesh1->material = &requireMaterial(MaterialRed, "MaterialRed");
}

GLOAM_COMPONENT_BEGIN(ChangeMaterials)
    t.field("Lamp1", &ChangeMaterials::Lamp1);
    t.state("Mesh1", &ChangeMaterials::Mesh1);
    t.field("MaterialRed", &ChangeMaterials::MaterialRed);
GLOAM_COMPONENT_END

}  // namespace gloam
