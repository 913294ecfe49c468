#pragma once
// Drives the settings panel's animation through the bool "Play" of its state animator:
// PlayAnim sets it, PlayAnimBack clears it. Both are bound to the menu's buttons.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class StateAnimator;

class MainMenuSettings1 : public Component {
    GLOAM_COMPONENT(MainMenuSettings1)
public:
    Ref<StateAnimator> m_playAnim;

    void PlayAnim();
    void PlayAnimBack();
};

}  // namespace gloam
