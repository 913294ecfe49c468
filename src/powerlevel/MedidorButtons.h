#pragma once
// The clock panel. Each on-screen clock button locks itself, plays its press sound and,
// half a second later, starts its clock (enables its ticking emitter) for 60 s; the end of
// either clock's run frees both buttons and stops both clocks. Every frame, while both
// clocks tick at once, the red result light goes out and the green one comes on, for good.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Button;
class SoundEmitter;

class MedidorButtons : public Component {
    GLOAM_COMPONENT(MedidorButtons)
public:
    static constexpr float kPressWait = 0.5f;
    static constexpr float kClockTime = 60.0f;

    Ref<Button> CanvasButton1;
    Ref<Button> CanvasButton2;
    Ref<SoundEmitter> Button1;
    Ref<SoundEmitter> Button2;
    Ref<SoundEmitter> ClocksButton1;
    Ref<SoundEmitter> ClocksButton2;
    Ref<SceneObject> GreenLight;
    Ref<SceneObject> GreenObj;
    Ref<SceneObject> RedLight;
    Ref<SceneObject> RedObj;

    void update() override;

    void ActivarButton1();
    void ActivarButton2();

    Routine voidButton1();
    Routine voidButton2();

private:
    void ResultCheck();

    bool m_reportedMissing = false;
};

}  // namespace gloam
