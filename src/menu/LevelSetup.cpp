/*
 * Registers the fields of one level record by name for scene data; the price and lock default come
 * from there, while a stored lock key later overwrites m_lockState.
 */
#include "menu/LevelSetup.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void LevelSetup::describe(RecordBuilder<LevelSetup>& r) {
    r.field("name", &LevelSetup::name)
        .field("m_sceneName", &LevelSetup::m_sceneName)
        .field("m_description", &LevelSetup::m_description)
        .field("m_levelShowGameobject", &LevelSetup::m_levelShowGameobject)
        .field("m_lockByDefault", &LevelSetup::m_lockByDefault)
        .field("m_lockState", &LevelSetup::m_lockState)
        .field("m_price", &LevelSetup::m_price);
}

}  // namespace gloam
