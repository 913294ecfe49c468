/*
 * Runs two timed lamp sequences, each with its own button, emitters and lamp objects. The
 * operations only start the routines; a routine locks its button, waits, lights up, waits again
 * and undoes it all. The two share no fields, so they can overlap without affecting each other.
 */
#include "powerlevel/MedidorLights.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Button.h"

namespace gloam {

void MedidorLights::EncenderFoco1() { startRoutine(Foco1()); }

void MedidorLights::EncenderFoco2() { startRoutine(Foco2()); }

Routine MedidorLights::Foco1() {
    // Locked before the first wait, so the button is held for the whole run: 1 s + 50 s = 51 s.
    CanvasLuz1->setInteractable(false);
    co_await wait(kStartWait);
    Light1->setActive(true);
    Light3->setActive(true);
    Luz1->play();
    co_await wait(kLamp1Time);
    // No wait follows from here on, so the button, the off sound and both lamps change in one go.
    CanvasLuz1->setInteractable(true);
    Luz1OFF->play();
    Light1->setActive(false);
    Light3->setActive(false);
}

// Same steps as Foco1 with a single lamp object, lit from 1 s to 21 s into the run.
Routine MedidorLights::Foco2() {
    CanvasLuz2->setInteractable(false);
    co_await wait(kStartWait);
    Light2->setActive(true);
    Luz2->play();
    co_await wait(kLamp2Time);
    CanvasLuz2->setInteractable(true);
    Luz2OFF->play();
    Light2->setActive(false);
}

GLOAM_COMPONENT_BEGIN(MedidorLights)
    t.field("CanvasLuz1", &MedidorLights::CanvasLuz1);
    t.field("CanvasLuz2", &MedidorLights::CanvasLuz2);
    t.field("Luz1", &MedidorLights::Luz1);
    t.field("Luz2", &MedidorLights::Luz2);
    t.field("Luz1OFF", &MedidorLights::Luz1OFF);
    t.field("Luz2OFF", &MedidorLights::Luz2OFF);
    t.field("Light1", &MedidorLights::Light1);
    t.field("Light2", &MedidorLights::Light2);
    t.field("Light3", &MedidorLights::Light3);
    t.op("EncenderFoco1", &MedidorLights::EncenderFoco1);
    t.op("EncenderFoco2", &MedidorLights::EncenderFoco2);
GLOAM_COMPONENT_END

}  // namespace gloam
