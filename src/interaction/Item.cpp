/*
 * Registers a pick-up's id, count, name and sound so that a scene can set them; there is no
 * behaviour here.
 */
#include "interaction/Item.h"

#include "platform/audio/SoundClip.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(Item)
    t.field("itemID", &Item::itemID);
    t.field("itemCount", &Item::itemCount);
    t.field("itemName", &Item::itemName);
    t.field("pickupSound", &Item::pickupSound);
GLOAM_COMPONENT_END

}  // namespace gloam
