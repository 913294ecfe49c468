#pragma once
// The level's exit: a trigger volume that wins the game when the player enters it with
// exactly the number of pictures the level needs, and otherwise tells the player on the tip
// line that pictures are missing. Other colliders are ignored.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class GameControll;

class GameEndTrigger : public Component {
    GLOAM_COMPONENT(GameEndTrigger)
public:
    void awake() override;
    void onTriggerEnter(Collider& other) override;

private:
    Ref<GameControll> m_gameControll;
};

}  // namespace gloam
