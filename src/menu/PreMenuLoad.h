#pragma once
// Loads "MainMenu" before its first frame, first writing 0 under "m_levellocation" when it
// reads 0 (so a stored 1 stays until the store is cleared).

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class PreMenuLoad : public Component {
    GLOAM_COMPONENT(PreMenuLoad)
public:
    void start() override;

    void LoadLevel();

private:
    int cero = 0;
};

}  // namespace gloam
