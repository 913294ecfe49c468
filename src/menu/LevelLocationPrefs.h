#pragma once
// Writes 1 under "m_levellocation" before its first frame, so the next LoadLevel takes its
// second branch.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class LevelLocationPrefs : public Component {
    GLOAM_COMPONENT(LevelLocationPrefs)
public:
    void start() override;
};

}  // namespace gloam
