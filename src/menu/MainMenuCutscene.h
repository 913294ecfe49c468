#pragma once
// The pictures that fly across the menu's background, one after another: each flight plays
// the fly clip on the next picture's animator and lasts m_flyTime seconds; after each
// flight but the last of the list comes a pause of 1 to 5 whole seconds, after the last
// the first picture flies again at once.

#include "platform/core/Component.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class ClipAnimator;

class MainMenuCutscene : public Component {
    GLOAM_COMPONENT(MainMenuCutscene)
public:
    std::vector<Ref<ClipAnimator>> m_pictures;
    std::string m_flyAnim;
    std::string m_idleAnim;  // not used
    float m_flyTime = 0;

    void update() override;

private:
    Routine WaitForPictureFly();
    Routine WaitRandom(int time);

    int m_pictureID = 0;
    bool m_playing = false;
    MissingOnce m_missing;
};

}  // namespace gloam
