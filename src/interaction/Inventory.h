#pragma once
// The items the player holds: one slot per kind of item with a count, created from a
// template below m_slotsContent when an item is first taken and destroyed when its count
// runs out. Eye pills (item 0) take no slot: they go to the game controller's pill count.
// Sits on the game controller's own scene object, beside the item database.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <vector>

namespace gloam {

class GameControll;
class ItemsDatabase;
class Slot;
class Sprite;
class Template;

// The eye-pills item; it never takes a slot.
inline constexpr int kEyePillsItemId = 0;
// No item (a slot holding nothing, a tap without a dragged item).
inline constexpr int kNoItemId = -1;

class Inventory : public Component {
    GLOAM_COMPONENT(Inventory)
private:
    Ref<GameControll> m_gameControll;

public:
    Ref<ItemsDatabase> m_itemsDatabase;
    Ref<Transform> m_slotsContent;
    Template* m_slotPrefab = nullptr;
    std::vector<Ref<Slot>> m_slots;
    Sprite* m_emptySprite = nullptr;

    void awake() override;

    // Adds cnt of item id: a pill for id 0 (one, whatever cnt is), else to the slot that
    // holds the id or to a new slot. Counts have no upper limit.
    void AddItem(int id, int cnt);
    // Takes removeCount of the item, with the "Used a" tip; a slot left at 0 or below is
    // destroyed. An item that is not held changes nothing.
    void RemoveItem(int itemID, int removeCount);
    // Index in m_slots of the slot holding id, or -1.
    int GetSlotWithSameItem(int id) const;
    // Index of the first slot holding no item, or -1.
    int GetFreeSlot() const;
    // Shows the slot's icon and count from the item database.
    void PrepareSlot(Slot* slot);
};

}  // namespace gloam
