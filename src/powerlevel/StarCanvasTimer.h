#pragma once
// The power level's opening, a routine from before the first frame: at 2.28 s the intro
// text's animator and the countdown are enabled (the countdown starts), at 4.28 s the first
// black fade comes on, and at 8.28 s both fades and the opening's timer object go, the
// wake-up fade comes on and the camera's wake-up animator is enabled.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class CountdownTimer;
class StateAnimator;

class StarCanvasTimer : public Component {
    GLOAM_COMPONENT(StarCanvasTimer)
public:
    static constexpr float kTextWait = 2.28f;
    static constexpr float kFadeWait = 2.0f;
    static constexpr float kWakeUpWait = 4.0f;

    Ref<CountdownTimer> Script;
    Ref<SceneObject> BlackFade;
    Ref<SceneObject> BlackFade2;
    Ref<SceneObject> timer;
    Ref<SceneObject> m_blackWakeUp;
    Ref<StateAnimator> m_cameraWakeUp;
    Ref<StateAnimator> TextAnimation;

    void start() override;

private:
    Routine Opening();
};

}  // namespace gloam
