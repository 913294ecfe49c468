#pragma once
// A touch area that reports how far its finger moved each frame (see TouchArea).

#include "player/TouchArea.h"

namespace gloam {

class FixedTouchField : public TouchArea {
    GLOAM_COMPONENT(FixedTouchField)
};

}  // namespace gloam
