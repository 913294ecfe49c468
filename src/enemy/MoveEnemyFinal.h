#pragma once
// Puts the hunting monster at a fixed place and starts its final run (Enemy::Final, which
// repeats every second). It acts before its first frame, so a level starts it by enabling
// or activating it (the power level does at full power).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Enemy;

class MoveEnemyFinal : public Component {
    GLOAM_COMPONENT(MoveEnemyFinal)
public:
    Ref<Enemy> m_script;
    Ref<SceneObject> m_enemy;
    Vec3 targetPosition{-38.5f, 0.5f, -8.0f};
    Quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void start() override;

    void MoveralEnemigo();
    void Actuar();
};

}  // namespace gloam
