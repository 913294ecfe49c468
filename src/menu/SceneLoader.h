#pragma once
// The loader of the loading scene and of the start scene: it loads one scene
// asynchronously and shows the load's progress on a bar, refreshed once per whole frame
// (so it runs also when a game was left paused). The start scene loads the menu; the
// loading scene loads whatever "GameLevel" names.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Image;

class SceneLoader : public Component {
    GLOAM_COMPONENT(SceneLoader)
public:
    bool isStartScene = false;
    // The scene it loads; chosen when the component loads.
    std::string sceneName;
    // The menu scene loaded from the start scene.
    std::string mainMenuSceneName;
    Ref<Image> loadingBar;

    void awake() override;
    void start() override;

private:
    Routine SceneLoad();
};

}  // namespace gloam
