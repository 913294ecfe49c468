/*
 * Keeps m_slots, the list of live slot objects, in step with what is added and removed. Adding and
 * removing both start with a search by item id, change the count on the slot found and then pass
 * it to PrepareSlot, which redraws it from the item database. The game controller and the database
 * are fetched from the same scene object in awake, so that has to run before items are added or
 * removed.
 */
#include "interaction/Inventory.h"

#include "game/GameControll.h"
#include "interaction/ItemsDatabase.h"
#include "interaction/Slot.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"

namespace gloam {

void Inventory::awake() {
    m_gameControll = getComponent<GameControll>();
    m_itemsDatabase = getComponent<ItemsDatabase>();
}

void Inventory::AddItem(int id, int cnt) {
    if (id == kEyePillsItemId) {
        m_gameControll->AddEyePills(1);
        return;
    }
    // An id already held only raises its count: holding 2 and adding 3 leaves one slot showing 5.
    // This keeps a single slot per id, which the lookup relies on because it stops at the first
    // match.
    if (const int held = GetSlotWithSameItem(id); held >= 0) {
        Slot* slot = m_slots[static_cast<size_t>(held)].require();
        slot->m_itemCount += cnt;
        PrepareSlot(slot);
        return;
    }
    if (!m_slotPrefab) {
        log::warn("inventory", "inventory on '{}' has no slot template; item {} is not added", sceneObject().path(), id);
        return;
    }
    SceneObject* made = instantiate(*m_slotPrefab, scene(), m_slotsContent.require());
    if (!made) return;  // instantiate has logged why
    Slot* slot = made->getComponent<Slot>();
    if (!slot) {
        log::warn("inventory", "slot template '{}' has no Slot; item {} is not added", m_slotPrefab->name(), id);
        // The copy is already in the scene below m_slotsContent, so it is destroyed here or it
        // would stay there without an entry in m_slots.
        scene().destroy(*made);
        return;
    }
    // Id and count must be set before PrepareSlot, which reads both to choose the icon and the
    // number.
    slot->m_itemID = id;
    slot->m_itemCount = cnt;
    m_slots.emplace_back(slot).setFieldName("m_slots");
    PrepareSlot(slot);
}

void Inventory::RemoveItem(int itemID, int removeCount) {
    const int held = GetSlotWithSameItem(itemID);
    if (held < 0) return;
    Slot* slot = m_slots[static_cast<size_t>(held)].require();
    slot->m_itemCount -= removeCount;
    // The tip is shown for any held item, before it is known whether the slot survives.
    m_gameControll->ShowTip(itemID, 4);
    if (slot->m_itemCount > 0) {
        PrepareSlot(slot);
        return;
    }
    scene().destroy(slot->sceneObject());
    // Later slots move down by one here, so an index from GetSlotWithSameItem must not be kept
    // across a removal.
    m_slots.erase(m_slots.begin() + held);
}

int Inventory::GetSlotWithSameItem(int id) const {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (const Slot* s = m_slots[i].get(); s && s->m_itemID == id) return static_cast<int>(i);
    return -1;
}

int Inventory::GetFreeSlot() const {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (const Slot* s = m_slots[i].get(); s && s->m_itemID == kNoItemId) return static_cast<int>(i);
    return -1;
}

void Inventory::PrepareSlot(Slot* slot) {
    if (!slot) return;
    if (slot->m_itemID == kNoItemId) {
        slot->m_itemCount = 0;
        slot->m_countText->setText("");
        slot->m_icon->setSprite(m_emptySprite);
        return;
    }
    // The record is looked up by id and gives a list position, which need not equal the id for the
    // icon to be right.
    const int record = m_itemsDatabase->GetItemInDatabaseByID(slot->m_itemID);
    // An item missing from the database keeps what its template shows.
    if (record < 0) return;
    slot->m_icon->setSprite(m_itemsDatabase->Items[static_cast<size_t>(record)].m_itemIcon);
    slot->m_countText->setNumber(slot->m_itemCount);
}

GLOAM_COMPONENT_BEGIN(Inventory)
    t.state("m_gameControll", &Inventory::m_gameControll);
    t.field("m_itemsDatabase", &Inventory::m_itemsDatabase);
    t.field("m_slotsContent", &Inventory::m_slotsContent);
    t.field("m_slotPrefab", &Inventory::m_slotPrefab);
    t.field("m_slots", &Inventory::m_slots);
    t.field("m_emptySprite", &Inventory::m_emptySprite);
    t.op("AddItem", &Inventory::AddItem, {"id", "cnt"});
    t.op("RemoveItem", &Inventory::RemoveItem, {"itemID", "removeCount"});
    t.op("PrepareSlot", &Inventory::PrepareSlot, {"slot"});
GLOAM_COMPONENT_END

}  // namespace gloam
