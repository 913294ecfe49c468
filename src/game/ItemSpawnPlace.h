#pragma once
// A place where the spawner may put a picture or eye pills: an empty object whose position
// and rotation the item takes. A place marked for both serves pictures only.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class ItemSpawnPlace : public Component {
    GLOAM_COMPONENT(ItemSpawnPlace)
public:
    bool m_paperSpawnPoint = false;
    bool m_eyePillsSpawnPoint = false;
};

}  // namespace gloam
