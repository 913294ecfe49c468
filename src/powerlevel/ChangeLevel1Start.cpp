/*
 * Runs one routine from start() that brings up the dark object, waits kDarkTime and then hands the
 * view over.
 */
#include "powerlevel/ChangeLevel1Start.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void ChangeLevel1Start::start() { startRoutine(DarkStart()); }

Routine ChangeLevel1Start::DarkStart() {
    m_darkStart->setActive(true);
    co_await wait(kDarkTime);
    // The main camera comes on before the secondary goes off, so the switch itself never leaves
    // both inactive.
    m_mainCamera->setActive(true);
    m_secundaryCamera->setActive(false);
    m_mainGlobalVolume->setActive(true);
}

GLOAM_COMPONENT_BEGIN(ChangeLevel1Start)
    t.field("m_mainCamera", &ChangeLevel1Start::m_mainCamera);
    t.field("m_secundaryCamera", &ChangeLevel1Start::m_secundaryCamera);
    t.field("m_darkStart", &ChangeLevel1Start::m_darkStart);
    t.field("m_mainGlobalVolume", &ChangeLevel1Start::m_mainGlobalVolume);
GLOAM_COMPONENT_END

}  // namespace gloam
