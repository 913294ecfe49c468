#pragma once
// Sends every monster of the level to this object's position to search it. The monsters
// are the active objects tagged "Enemy" when the component loads: a monster that is hidden
// then (as GameControll hides them all when the level loads) is not called, even once it
// appears.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <vector>

namespace gloam {

class EnemyCall : public Component {
    GLOAM_COMPONENT(EnemyCall)
public:
    void awake() override;

    void CallEnemy();

    const std::vector<Ref<SceneObject>>& monsters() const { return enemy; }

private:
    std::vector<Ref<SceneObject>> enemy;
};

}  // namespace gloam
