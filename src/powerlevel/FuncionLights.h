#pragma once
// Holds one light object for the scene; it does nothing itself.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class FuncionLights : public Component {
    GLOAM_COMPONENT(FuncionLights)
public:
    Ref<SceneObject> Light1;
};

}  // namespace gloam
