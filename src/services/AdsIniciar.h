#pragma once
// Starts the advertising service when its scene starts; what the service answers is not
// the game's concern.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class AdsIniciar : public Component {
    GLOAM_COMPONENT(AdsIniciar)
public:
    void start() override;
};

}  // namespace gloam
