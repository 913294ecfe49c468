/*
 * Requests the scene named in Escena from start, without any delay or condition of its own.
 */
#include "menu/GoToScene.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

namespace gloam {

void GoToScene::start() { runtime().scenes().loadSceneAsync(Escena); }

GLOAM_COMPONENT_BEGIN(GoToScene)
t.field("Escena", &GoToScene::Escena);
GLOAM_COMPONENT_END

}  // namespace gloam
