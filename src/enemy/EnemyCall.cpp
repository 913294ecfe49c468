/*
 * Collects the tagged objects once at load and, on each call, hands this object's position at that
 * moment to the Enemy component of each one that still has it.
 */
#include "enemy/EnemyCall.h"

#include "enemy/Enemy.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void EnemyCall::awake() {
    std::vector<SceneObject*> tagged;
    scene().findAllWithTag("Enemy", tagged);
    enemy.assign(tagged.begin(), tagged.end());
}

void EnemyCall::CallEnemy() {
    const Vec3 here = transform().position();
    for (const Ref<SceneObject>& object : enemy) {
        // One monster gone or without its component does not keep the others from coming.
        Enemy* monster = object ? object->getComponent<Enemy>() : nullptr;
        // Covers both an empty reference and an object that has no Enemy component; the message
        // tells the two apart.
        if (!monster) {
            log::warn("enemy", "EnemyCall on '{}': {} is no monster; it is not called", sceneObject().path(),
                      object ? "'" + object->path() + "'" : std::string("a monster destroyed since"));
            continue;
        }
        // Enemy::CallEnemy decides for itself: a monster that already sees the player keeps
        // chasing.
        monster->CallEnemy(here);
    }
}

GLOAM_COMPONENT_BEGIN(EnemyCall)
    t.state("enemy", &EnemyCall::enemy);
    t.op("CallEnemy", &EnemyCall::CallEnemy);
GLOAM_COMPONENT_END

}  // namespace gloam
