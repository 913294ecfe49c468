/*
 * Extends a countdown by Tiempoextra, once from a delayed routine and again through the registered
 * operation MoreTime.
 */
#include "powerlevel/FUNVentajasClock.h"

#include "platform/scene/FieldCodecs.h"
#include "platform/ui/CountdownTimer.h"

namespace gloam {

void FUNVentajasClock::start() { startRoutine(Grant()); }

Routine FUNVentajasClock::Grant() {
    co_await wait(kGrantWait);
    MoreTime();
}

// Adds to the time left instead of setting it: with 30 s remaining, one call gives 90.
void FUNVentajasClock::MoreTime() { m_tiempo->secondsLeft += static_cast<double>(Tiempoextra); }

GLOAM_COMPONENT_BEGIN(FUNVentajasClock)
    t.field("m_tiempo", &FUNVentajasClock::m_tiempo);
    t.state("Tiempoextra", &FUNVentajasClock::Tiempoextra);
    t.op("MoreTime", &FUNVentajasClock::MoreTime);
GLOAM_COMPONENT_END

}  // namespace gloam
