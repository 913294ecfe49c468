#pragma once
// A touch area that reports how far its finger moved each frame (see TouchArea).

#include "player/TouchArea.h"

namespace gloam {

class FixedTouchField2 : public TouchArea {
    GLOAM_COMPONENT(FixedTouchField2)
};

}  // namespace gloam
