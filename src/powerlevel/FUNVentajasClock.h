#pragma once
// The time perk: two seconds after its first frame, and again at each MoreTime, it adds
// 60 seconds to the countdown. A countdown that has not started by then starts later from
// its own start value, so an earlier grant is lost.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class CountdownTimer;

class FUNVentajasClock : public Component {
    GLOAM_COMPONENT(FUNVentajasClock)
public:
    static constexpr float kGrantWait = 2.0f;

    Ref<CountdownTimer> m_tiempo;

private:
    int Tiempoextra = 60;

public:
    void start() override;

    void MoreTime();

private:
    Routine Grant();
};

}  // namespace gloam
