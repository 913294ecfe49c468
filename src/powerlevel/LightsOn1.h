#pragma once
// A second lamp row. Before its first frame it starts a routine: 15 s in it enables the
// lever's animator, then from 16.5 s lights the four lamps a quarter second apart, each
// lamp's lit form coming on in the same tick as its unlit form goes; the routine ends at
// 17.5 s.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class LightsOn1 : public Component {
    GLOAM_COMPONENT(LightsOn1)
public:
    static constexpr float kLeverWait = 15.0f;
    static constexpr float kFirstLampWait = 1.5f;
    static constexpr float kLampGap = 0.25f;

    Ref<SceneObject> Lampara1ON;
    Ref<SceneObject> Lampara2ON;
    Ref<SceneObject> Lampara3ON;
    Ref<SceneObject> Lampara4ON;
    Ref<SceneObject> Lampara1OFF;
    Ref<SceneObject> Lampara2OFF;
    Ref<SceneObject> Lampara3OFF;
    Ref<SceneObject> Lampara4OFF;
    Ref<StateAnimator> Lever;

    void start() override;

private:
    Routine LampRow();
};

}  // namespace gloam
