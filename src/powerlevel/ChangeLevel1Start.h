#pragma once
// A dark start: before its first frame the dark overlay comes on (and stays), and two
// seconds later the view passes from the secondary camera to the main camera and the main
// global post-processing volume comes on.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class ChangeLevel1Start : public Component {
    GLOAM_COMPONENT(ChangeLevel1Start)
public:
    static constexpr float kDarkTime = 2.0f;

    Ref<SceneObject> m_mainCamera;
    Ref<SceneObject> m_secundaryCamera;
    Ref<SceneObject> m_darkStart;
    Ref<SceneObject> m_mainGlobalVolume;

    void start() override;

private:
    Routine DarkStart();
};

}  // namespace gloam
