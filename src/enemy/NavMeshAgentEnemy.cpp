#include "enemy/NavMeshAgentEnemy.h"

#include "platform/navigation/NavAgent.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void NavMeshAgentEnemy::start() { Enemy = getComponent<NavAgent>(); }

void NavMeshAgentEnemy::update() {
    NavAgent& agent = *Enemy;
    // A stopped pursuer (a death presentation disables its agent) takes no destination;
    // asking would only log a refusal on every tick.
    if (!agent.isActiveAndEnabled()) return;
    agent.setDestination(Player->position());
}

GLOAM_COMPONENT_BEGIN(NavMeshAgentEnemy)
    t.field("Player", &NavMeshAgentEnemy::Player);
    t.state("Enemy", &NavMeshAgentEnemy::Enemy);
GLOAM_COMPONENT_END

}  // namespace gloam
