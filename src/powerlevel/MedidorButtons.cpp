/*
 * Runs two timed button sequences that may overlap and watches for the time when both clocks tick.
 * The enabled flags of the two clock emitters are the shared state: the routines set and clear
 * them, while ResultCheck, run from update, only reads them.
 */
#include "powerlevel/MedidorButtons.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Button.h"
#include "powerlevel/SceneAssets.h"

namespace gloam {

// m_reportedMissing lets guardedTick log an empty reference once instead of every frame.
void MedidorButtons::update() { guardedTick(*this, m_reportedMissing, [this] { ResultCheck(); }); }

void MedidorButtons::ResultCheck() {
    // The clocks must overlap to pass. With presses at 0 s and 40 s they start at 0.5 s and 40.5
    // s, so the check succeeds from about 40.5 s on.
    if (!ClocksButton1->enabled() || !ClocksButton2->enabled()) return;
    RedLight->setActive(false);
    RedObj->setActive(false);
    GreenLight->setActive(true);
    GreenObj->setActive(true);
}

void MedidorButtons::ActivarButton1() { startRoutine(voidButton1()); }

void MedidorButtons::ActivarButton2() { startRoutine(voidButton2()); }

Routine MedidorButtons::voidButton1() {
    CanvasButton1->setInteractable(false);
    Button1->play();
    co_await wait(kPressWait);
    ClocksButton1->setEnabled(true);
    co_await wait(kClockTime);
    // The first run to finish resets both sides. With clocks started at 0.5 s and 40.5 s, this
    // happens at 60.5 s and cuts the second clock to 20 s; the other routine still runs its own
    // ending at 100.5 s.
    CanvasButton1->setInteractable(true);
    CanvasButton2->setInteractable(true);
    ClocksButton1->setEnabled(false);
    ClocksButton2->setEnabled(false);
}

// Mirrors voidButton1 with the two sides swapped; a change to the timing or the ending belongs in
// both.
Routine MedidorButtons::voidButton2() {
    CanvasButton2->setInteractable(false);
    Button2->play();
    co_await wait(kPressWait);
    ClocksButton2->setEnabled(true);
    co_await wait(kClockTime);
    CanvasButton2->setInteractable(true);
    CanvasButton1->setInteractable(true);
    ClocksButton1->setEnabled(false);
    ClocksButton2->setEnabled(false);
}

GLOAM_COMPONENT_BEGIN(MedidorButtons)
    t.field("CanvasButton1", &MedidorButtons::CanvasButton1);
    t.field("CanvasButton2", &MedidorButtons::CanvasButton2);
    t.field("Button1", &MedidorButtons::Button1);
    t.field("Button2", &MedidorButtons::Button2);
    t.field("ClocksButton1", &MedidorButtons::ClocksButton1);
    t.field("ClocksButton2", &MedidorButtons::ClocksButton2);
    t.field("GreenLight", &MedidorButtons::GreenLight);
    t.field("GreenObj", &MedidorButtons::GreenObj);
    t.field("RedLight", &MedidorButtons::RedLight);
    t.field("RedObj", &MedidorButtons::RedObj);
    t.op("ActivarButton1", &MedidorButtons::ActivarButton1);
    t.op("ActivarButton2", &MedidorButtons::ActivarButton2);
GLOAM_COMPONENT_END

}  // namespace gloam
