#pragma once
// Loads Nivel asynchronously 5 seconds (scaled game time) after its scene starts.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class ReloadLevel : public Component {
    GLOAM_COMPONENT(ReloadLevel)
public:
    std::string Nivel;

    void start() override;

private:
    Routine Reload();
};

}  // namespace gloam
