#pragma once
// A trigger volume over a wooden floor: while the player stands in it the settings key
// "Wood" is 1, so the player's footsteps use the wooden set; leaving it writes 0.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class PlayerController;

class WoodSteps : public Component {
    GLOAM_COMPONENT(WoodSteps)
public:
    // Authored in the scenes; nothing reads it.
    Ref<PlayerController> m_script;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

}  // namespace gloam
