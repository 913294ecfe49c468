#pragma once
// Puts out the glow of the four green lamp materials (the lever indicators) before its
// first frame. Materials keep their keywords across scene loads, so without this an
// indicator lit in an earlier game would still glow in the next one.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Material;

class MaterialsEmissionOFF : public Component {
    GLOAM_COMPONENT(MaterialsEmissionOFF)
public:
    Material* m_lampGreen1 = nullptr;
    Material* m_lampGreen2 = nullptr;
    Material* m_lampGreen3 = nullptr;
    Material* m_lampGreen4 = nullptr;

    void start() override;
};

}  // namespace gloam
