#pragma once
// Loads the scene "PreLevel1" in place of the current one, before its first frame.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TestScript : public Component {
    GLOAM_COMPONENT(TestScript)
public:
    void start() override;
};

}  // namespace gloam
