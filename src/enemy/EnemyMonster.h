#pragma once
// A simple roaming monster: on every frame tick it heads for a point drawn at random in a
// square of half-width `range` around itself, kept only when a ray straight down from it
// finds ground. A point closer than 30 counts as reached, so with a range up to 21.2 a new
// point is drawn on every tick; a point over a gap is dropped and drawn again next tick.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class NavAgent;

class EnemyMonster : public Component {
    GLOAM_COMPONENT(EnemyMonster)
public:
    // A destination closer than this counts as reached.
    static constexpr float kReachedDistance = 30.0f;

private:
    Ref<SceneObject> m_player;
    Ref<NavAgent> m_agent;
    LayerMask groundLayer;
    LayerMask playerLayer;  // authored, read by nothing
    Vec3 destPoint{0.0f};

public:
    bool walkPointSet = false;
    bool finRecorrido = false;  // set on every tick; nothing reads it

private:
    float range = 0;

public:
    void start() override;
    void update() override;

    void Detenerse();

    Vec3 destination() const { return destPoint; }

private:
    void chooseDestination();
};

}  // namespace gloam
