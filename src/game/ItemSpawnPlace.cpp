/*
 * Registers the two flags by which a spawn place says which items it takes.
 */
#include "game/ItemSpawnPlace.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(ItemSpawnPlace)
    t.field("m_paperSpawnPoint", &ItemSpawnPlace::m_paperSpawnPoint);
    t.field("m_eyePillsSpawnPoint", &ItemSpawnPlace::m_eyePillsSpawnPoint);
GLOAM_COMPONENT_END

}  // namespace gloam
