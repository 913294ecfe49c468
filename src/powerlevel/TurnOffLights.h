#pragma once
// Throws the main lever to its off position. It starts disabled; the first time the lamp
// wave enables it, before its first frame, it sets the lever animator's "Apagado" and
// disables the FirstTurnLightsON found on GO (whose wave has ended; no lamp goes out).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class FirstTurnLightsON;
class StateAnimator;

class TurnOffLights : public Component {
    GLOAM_COMPONENT(TurnOffLights)
public:
    static constexpr const char* kOffParameter = "Apagado";

    Ref<SceneObject> GO;
    Ref<SceneObject> Lever;

private:
    Ref<StateAnimator> Anim;
    Ref<FirstTurnLightsON> ScriptLights;

public:
    void awake() override;
    void start() override;
};

}  // namespace gloam
