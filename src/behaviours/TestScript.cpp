/*
 * Asks the scene manager for another scene from start; the component has no fields to set.
 */
#include "behaviours/TestScript.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void TestScript::start() { runtime().scenes().loadScene("PreLevel1"); }

GLOAM_COMPONENT_BEGIN(TestScript)
GLOAM_COMPONENT_END

}  // namespace gloam
