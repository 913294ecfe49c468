#pragma once
// The main lever's animation: FirstLever lets its animator run (it holds still until
// then); RestartLever raises "Restart" and jumps to the state "Restart.LeverRestart".

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class LeverMain : public Component {
    GLOAM_COMPONENT(LeverMain)
public:
    static constexpr const char* kRestartParameter = "Restart";
    static constexpr const char* kRestartState = "Restart.LeverRestart";

    Ref<StateAnimator> m_leverAnim;

    void FirstLever();
    void RestartLever();
};

}  // namespace gloam
