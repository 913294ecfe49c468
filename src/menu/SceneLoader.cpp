#include "menu/SceneLoader.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Image.h"

#include <memory>

namespace gloam {

void SceneLoader::awake() {
    sceneName = isStartScene ? mainMenuSceneName : runtime().settings().getString(kGameLevel);
}

void SceneLoader::start() { startRoutine(SceneLoad()); }

Routine SceneLoader::SceneLoad() {
    // A name that is no scene is refused by the scene manager with a log line; the load
    // then reads as done and this scene stays.
    const std::shared_ptr<AsyncLoad> operation = runtime().scenes().loadSceneAsync(sceneName);
    while (!operation->isDone()) {
        // A load that reaches 0.9 shows a full bar.
        loadingBar->setFillAmount(operation->progress() / 0.9f);
        co_await nextFrame();
    }
}

GLOAM_COMPONENT_BEGIN(SceneLoader)
t.field("isStartScene", &SceneLoader::isStartScene);
t.field("sceneName", &SceneLoader::sceneName);
t.field("mainMenuSceneName", &SceneLoader::mainMenuSceneName);
t.field("loadingBar", &SceneLoader::loadingBar);
GLOAM_COMPONENT_END

}  // namespace gloam
