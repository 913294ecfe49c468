/*
 * Registers a slot's fields and finds the inventory on waking. Id and count are plain data:
 * Inventory writes them, then refreshes the icon and label itself.
 */
#include "interaction/Slot.h"

#include "interaction/Inventory.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace gloam {

void Slot::awake() { m_inventory = scene().findFirst<Inventory>(true); }

GLOAM_COMPONENT_BEGIN(Slot)
    t.state("m_inventory", &Slot::m_inventory);
    t.field("m_icon", &Slot::m_icon);
    t.field("m_countText", &Slot::m_countText);
    t.field("m_itemID", &Slot::m_itemID);
    t.field("m_itemCount", &Slot::m_itemCount);
GLOAM_COMPONENT_END

}  // namespace gloam
