#pragma once
// Starts a panel animation of the menu 2 seconds after the menu's first frame, by enabling
// its state animator, which the scene leaves disabled.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class CanvasMenuAnim : public Component {
    GLOAM_COMPONENT(CanvasMenuAnim)
public:
    Ref<StateAnimator> Anim;

    void start() override;

private:
    Routine WaitAndPlay();
};

}  // namespace gloam
