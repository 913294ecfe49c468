#pragma once
// Loads Escena asynchronously before its first frame.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class GoToScene : public Component {
    GLOAM_COMPONENT(GoToScene)
public:
    std::string Escena;

    void start() override;
};

}  // namespace gloam
