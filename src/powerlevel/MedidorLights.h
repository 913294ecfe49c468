#pragma once
// The lamp panel. Each on-screen lamp button starts a timed sequence: the button locks,
// a second later its lamps light with their sound, and after 50 s (sequence 1: Light1 and
// Light3) or 20 s (sequence 2: Light2) the button is free again, the off sound plays and
// the lamps go out. A second press while a run is under way starts a second run.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Button;
class SoundEmitter;

class MedidorLights : public Component {
    GLOAM_COMPONENT(MedidorLights)
public:
    static constexpr float kStartWait = 1.0f;
    static constexpr float kLamp1Time = 50.0f;
    static constexpr float kLamp2Time = 20.0f;

    Ref<Button> CanvasLuz1;
    Ref<Button> CanvasLuz2;
    Ref<SoundEmitter> Luz1;
    Ref<SoundEmitter> Luz2;
    Ref<SoundEmitter> Luz1OFF;
    Ref<SoundEmitter> Luz2OFF;
    Ref<SceneObject> Light1;
    Ref<SceneObject> Light2;
    Ref<SceneObject> Light3;

    void EncenderFoco1();
    void EncenderFoco2();

    Routine Foco1();
    Routine Foco2();
};

}  // namespace gloam
