/*
 * Gives scene events a parameterless operation that asks the runtime to quit.
 */
#include "menu/MenuButtons.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void MenuButtons::ExitGame() { runtime().quit(); }

GLOAM_COMPONENT_BEGIN(MenuButtons)
t.op("ExitGame", &MenuButtons::ExitGame);
GLOAM_COMPONENT_END

}  // namespace gloam
