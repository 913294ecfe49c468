#pragma once
// The ending, a routine from before the first frame: after 7 s the end animation's
// animator is enabled, and 3 s later the scene "En_MainMenu" replaces this one.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class EndDemo : public Component {
    GLOAM_COMPONENT(EndDemo)
public:
    static constexpr float kAnimationWait = 7.0f;
    static constexpr float kLoadWait = 3.0f;
    static constexpr const char* kMenuScene = "En_MainMenu";

    Ref<StateAnimator> Anim;

    void start() override;

private:
    Routine Ending();
};

}  // namespace gloam
