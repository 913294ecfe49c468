#pragma once
// A lever's indicator: 1.5 seconds after TurnOn its light object comes on and its lamp
// material starts to glow ("_EMISSION"). It stays on; the material keeps glowing across
// scene loads until MaterialsEmissionOFF switches it off at the next level load.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Material;

class LeverChangeColorLight : public Component {
    GLOAM_COMPONENT(LeverChangeColorLight)
public:
    static constexpr float kDelay = 1.5f;

    Ref<SceneObject> m_light;
    Material* m_material = nullptr;

    void TurnOn();
    Routine Esperar();
};

}  // namespace gloam
