#include "behaviours/CollideEvent.h"

#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collision.h"
#include "platform/scene/FieldCodecs.h"

#include <glm/geometric.hpp>

namespace gloam {

namespace {

// The monsters' call is reached through its registration, as an event list reaches an
// operation, so a prop needs nothing of the monster code but the call's name.
struct MonsterCall {
    const ComponentType* type = nullptr;
    const OperationInfo* operation = nullptr;
};

const MonsterCall& monsterCall() {
    static const MonsterCall call = [] {
        MonsterCall c;
        c.type = Registry::instance().find("EnemyCall");
        if (c.type) c.operation = c.type->operation("CallEnemy");
        return c;
    }();
    return call;
}

}  // namespace

void CollideEvent::onCollisionEnter(const Collision& collision) {
    const float speed = glm::length(collision.relativeVelocity);
    // Written this way round so that a speed that is not a number counts as gentle.
    if (!(speed > kSilentSpeed)) return;
    if (!collideSound) throw MissingReference("collideSound", SoundClip::assetKind());
    playClipAtPoint(scene(), collideSound, transform().position());

    const MonsterCall& call = monsterCall();
    Component* enemyCall = call.type ? sceneObject().getComponent(*call.type) : nullptr;
    if (!enemyCall || !call.operation) throw MissingReference("EnemyCall", "EnemyCall");
    call.operation->invoke(*enemyCall, {});
}

GLOAM_COMPONENT_BEGIN(CollideEvent)
    t.field("collideSound", &CollideEvent::collideSound);
GLOAM_COMPONENT_END

}  // namespace gloam
