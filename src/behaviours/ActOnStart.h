#pragma once
// Enables a game controller that the scene leaves disabled, before this component's first
// frame; the controller's start-up then runs.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class GameControll;

class ActOnStart : public Component {
    GLOAM_COMPONENT(ActOnStart)
public:
    Ref<GameControll> m_gameControl;

    void start() override;
};

}  // namespace gloam
