/*
 * Credits a collected item through the game controller's AddPaperPicture, once after a delay and
 * again per AddKey call, with no limit kept here.
 */
#include "powerlevel/FUNVentajasKey.h"

#include "game/GameControll.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void FUNVentajasKey::start() { startRoutine(Grant()); }

Routine FUNVentajasKey::Grant() {
    co_await wait(kGrantWait);
    AddKey();
}

void FUNVentajasKey::AddKey() { ScriptManager->AddPaperPicture(); }

GLOAM_COMPONENT_BEGIN(FUNVentajasKey)
    t.field("ScriptManager", &FUNVentajasKey::ScriptManager);
    t.op("AddKey", &FUNVentajasKey::AddKey);
GLOAM_COMPONENT_END

}  // namespace gloam
