#pragma once
// The definitions of a level's items: display name, description, id and icon. Each record
// is authored at the list position equal to its id, since the tips take an item's name by
// position while icon lookups search by id.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class Sprite;

struct Database {
    std::string name;           // shown in tips
    std::string m_description;  // for the level designer; not read by the game
    int id = 0;
    Sprite* m_itemIcon = nullptr;
    GLOAM_RECORD(Database);
};

class ItemsDatabase : public Component {
    GLOAM_COMPONENT(ItemsDatabase)
public:
    std::vector<Database> Items;

    // Index in Items of the first record with this id, or -1.
    int GetItemInDatabaseByID(int id) const;
};

}  // namespace gloam
