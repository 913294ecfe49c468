#pragma once
// Loads one of two scenes 4 seconds after LoadLevelstring is called, by the branch stored
// under "m_levellocation" (0 or missing: _level1; 1: _level2; anything else: nothing).

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class LoadLevel : public Component {
    GLOAM_COMPONENT(LoadLevel)
public:
    // Copy of "m_levellocation", read before the first frame.
    int Prefs = 0;
    std::string _level1;
    std::string _level2;
    // Not used.
    std::string _level3;
    std::string _level4;
    std::string _level5;

    void start() override;

    void LoadLevelstring();

private:
    Routine Esperar0();
    Routine Esperar1();

    // The branch numbers compared with the stored value (dos to cinco are not used).
    int cero = 0;
    int uno = 1;
    int dos = 2;
    int tres = 3;
    int cuatro = 4;
    int cinco = 5;
};

}  // namespace gloam
