/*
 * Finds an item's record with a linear search by id and registers the record's fields for scenes.
 * Inventory uses the returned index to fetch a slot's icon, and takes -1 as no record.
 */
#include "interaction/ItemsDatabase.h"

#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Sprite.h"

namespace gloam {

int ItemsDatabase::GetItemInDatabaseByID(int id) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].id == id) return static_cast<int>(i);
    return -1;
}

void Database::describe(RecordBuilder<Database>& r) {
    r.field("name", &Database::name);
    r.field("m_description", &Database::m_description);
    r.field("id", &Database::id);
    r.field("m_itemIcon", &Database::m_itemIcon);
}

GLOAM_COMPONENT_BEGIN(ItemsDatabase)
    t.field("Items", &ItemsDatabase::Items);
GLOAM_COMPONENT_END

}  // namespace gloam
