#pragma once
// A pursuer that walks to its target's position on every frame tick.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class NavAgent;

class NavMeshAgentEnemy : public Component {
    GLOAM_COMPONENT(NavMeshAgentEnemy)
public:
    Ref<Transform> Player;

    void start() override;
    void update() override;

private:
    Ref<NavAgent> Enemy;
};

}  // namespace gloam
