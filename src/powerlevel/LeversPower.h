#pragma once
// Counts one power-lever throw into the stored power count "Level1Power", which the
// monster also reads to pick its patrol speed. Prefs mirrors the stored count: read before
// the first frame and after every SumarUno.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class LeversPower : public Component {
    GLOAM_COMPONENT(LeversPower)
public:
    int Prefs = 0;

    void start() override;

    void SumarUno();
};

}  // namespace gloam
