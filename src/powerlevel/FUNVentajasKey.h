#pragma once
// The key perk: two seconds after its first frame, and again at each AddKey, it counts
// one more collected item on the game controller (its picture count, with the count's
// added animation).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class GameControll;

class FUNVentajasKey : public Component {
    GLOAM_COMPONENT(FUNVentajasKey)
public:
    static constexpr float kGrantWait = 2.0f;

    Ref<GameControll> ScriptManager;

    void start() override;

    void AddKey();

private:
    Routine Grant();
};

}  // namespace gloam
