#pragma once
// A quit button's target.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class MenuButtons : public Component {
    GLOAM_COMPONENT(MenuButtons)
public:
    void ExitGame();
};

}  // namespace gloam
