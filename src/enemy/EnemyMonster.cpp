/*
 * Keeps a nav agent walking between random points: each tick draws a point if none is held, hands
 * the held one to the agent and only then tests arrival, so a replacement is drawn no sooner than
 * the next tick. The agent comes from the same object and is fetched in start, which update relies
 * on.
 */
#include "enemy/EnemyMonster.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void EnemyMonster::start() {
    m_agent = getComponent<NavAgent>();
    m_player = scene().findObject("Player");
}

void EnemyMonster::update() {
    if (!walkPointSet) chooseDestination();
    if (walkPointSet) m_agent->setDestination(destPoint);
    // Height counts in this distance. Offsets of 20 and 20 on level ground give 28.3, so the point
    // is dropped in the tick it was set; 30 and 20 give 36.1, so it is kept.
    if (glm::distance(transform().position(), destPoint) < kReachedDistance) walkPointSet = false;
    finRecorrido = true;
}

// Stops choosing destinations; the agent keeps the last one.
void EnemyMonster::Detenerse() { setEnabled(false); }

void EnemyMonster::chooseDestination() {
    Random& random = runtime().random();
    const float dz = random.range(-range, range);
    const float dx = random.range(-range, range);
    const Vec3 here = transform().position();
    // Overwritten before the ground test, so after a rejected draw destination() returns a point
    // the agent was not sent to.
    destPoint = Vec3(here.x + dx, here.y, here.z + dz);
    // Without ground below, the point is not taken: the agent never heads there.
    PhysicsWorld* physics = PhysicsWorld::of(scene());
    RaycastHit hit;
    if (!physics || !physics->raycast(destPoint, Vec3(0, -1, 0), kUnlimited, groundLayer, hit)) return;
    walkPointSet = true;
    log::line("STOPPPPP");
}

GLOAM_COMPONENT_BEGIN(EnemyMonster)
    t.state("m_player", &EnemyMonster::m_player);
    t.state("m_agent", &EnemyMonster::m_agent);
    t.field("groundLayer", &EnemyMonster::groundLayer);
    t.field("playerLayer", &EnemyMonster::playerLayer);
    t.state("destPoint", &EnemyMonster::destPoint);
    t.field("walkPointSet", &EnemyMonster::walkPointSet);
    t.field("finRecorrido", &EnemyMonster::finRecorrido);
    t.field("range", &EnemyMonster::range);
    t.op("Detenerse", &EnemyMonster::Detenerse);
GLOAM_COMPONENT_END

}  // namespace gloam
