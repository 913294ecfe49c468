/*
 * Drives the inventory of a loaded game level through AddItem and RemoveItem and reads the outcome
 * from the slot list, the slot widgets in the scene and the tip label. InventoryLevel loads the
 * level and keeps a pointer to the controller's inventory, which stays null when the level is not
 * ready, so tests assert ready() before using it. The slot list is current as soon as a call
 * returns, while the widgets of removed slots are counted after one more frame. Levels are built
 * anew for each test, and for each row of the removal table, so no items carry over.
 */
#include "game/PicturesTestSupport.h"

#include "interaction/Inventory.h"
#include "interaction/ItemsDatabase.h"
#include "interaction/Slot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"

namespace gloam::test {
namespace {

struct InventoryLevel : GameLevel {
    InventoryLevel() : GameLevel(withInventory, editWithInventory) {
        if (!ready()) return;
        frames(1);
        inventory = game->inventory.get();
    }

    // Item id, count, label and icon name of every slot, in list order.
    struct Shown {
        int id;
        int count;
        std::string label;
        std::string icon;
        // Lets whole slot lists be compared in one EXPECT_EQ.
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> slots() const {
        std::vector<Shown> out;
        // Every slot needs its icon and count widgets here. Only the sprite may be null, and it
        // then reads as "(none)".
        for (const Ref<Slot>& s : inventory->m_slots) {
            const Sprite* icon = s->m_icon->sprite;
            out.push_back({s->m_itemID, s->m_itemCount, s->m_countText->text(), icon ? icon->name() : "(none)"});
        }
        return out;
    }
    // Item ids of the slot widgets below the slot container, in on-screen order.
    std::vector<int> onScreen() const {
        std::vector<int> ids;
        // A widget marked for destruction can still be a child of the container, so it is left
        // out. All remaining children must carry a Slot.
        for (Transform* c : object("HUD/Slots").transform().children())
            if (!c->sceneObject().isPendingDestroy()) ids.push_back(c->sceneObject().getComponent<Slot>()->m_itemID);
        return ids;
    }
    // A hidden tip reads as "(hidden)" whatever its label holds, so leftover text cannot pass for
    // a tip on screen.
    std::string tip() const { return active("UI/Tip") ? game->m_TipText->text() : "(hidden)"; }

    Inventory* inventory = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InventoryLevel. Without it a failed comparison would print the raw bytes of each slot.
void PrintTo(const InventoryLevel::Shown& s, std::ostream* os) {
    *os << "{" << s.id << ", " << s.count << ", \"" << s.label << "\", " << s.icon << "}";
}

TEST(Inventory, IsFoundBesideTheControllerAndAnotherPickUpOfAHeldItemFillsItsSlot) {
    InventoryLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    ASSERT_NE(level.inventory, nullptr);
    EXPECT_EQ(level.inventory->m_itemsDatabase.get(), level.object("Game").getComponent<ItemsDatabase>());
    EXPECT_EQ(level.player->inventory.get(), nullptr) << "the player's object has no inventory";

    level.inventory->AddItem(1, 1);
    level.inventory->AddItem(2, 4);
    // Item 1 already has slot 0, so its count goes from 1 to 3 and three calls leave two slots.
    level.inventory->AddItem(1, 2);
    using S = InventoryLevel::Shown;
    EXPECT_EQ(level.slots(), (std::vector<S>{{1, 3, "3", "KeyIcon"}, {2, 4, "4", "FuseIcon"}}));
    EXPECT_EQ(level.onScreen(), (std::vector<int>{1, 2}));
    EXPECT_EQ(level.inventory->GetSlotWithSameItem(2), 1);
    EXPECT_EQ(level.inventory->GetSlotWithSameItem(3), -1);
    // Both slots hold an item, so none is free. A free slot is one whose item id is -1, as a later
    // test shows.
    EXPECT_EQ(level.inventory->GetFreeSlot(), -1);
    EXPECT_EQ(level.tip(), "(hidden)") << "taking an item shows no tip of the inventory's own";
}

TEST(Inventory, EyePillsGiveOnePillAndNoSlot) {
    InventoryLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.inventory->AddItem(0, 5);
    EXPECT_EQ(level.game->m_eyesCount, 1) << "one pill, whatever the count";
    EXPECT_TRUE(level.inventory->m_slots.empty());
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesPillsCountText->text(), "1");
}

TEST(Inventory, SlotsForItemsTheDatabaseDoesNotShow) {
    InventoryLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.inventory->AddItem(-1, 4);
    // Unlike id -1, whose count of 4 is dropped to 0, an unknown id keeps its count of 2 and takes
    // up its slot, so the only free slot is index 0.
    level.inventory->AddItem(7, 2);
    using S = InventoryLevel::Shown;
    EXPECT_EQ(level.slots(), (std::vector<S>{{-1, 0, "", "EmptyIcon"}, {7, 2, "?", "(none)"}}))
        << "no item: empty sprite, empty label, count 0; an unknown id keeps what the template shows";
    EXPECT_EQ(level.inventory->GetFreeSlot(), 0);
}

TEST(Inventory, RemovingTakesTheCountShowsTheUsedTipAndDropsAnEmptiedSlot) {
    // Two are held each time: taking 1 leaves 1, taking 2 leaves none, and taking 5 empties the
    // slot just as 2 does, without a negative count staying behind.
    const struct {
        int remove;
        bool slotStays;
    } cases[] = {{1, true}, {2, false}, {5, false}};
    for (const auto& c : cases) {
        InventoryLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        level.inventory->AddItem(3, 2);
        level.inventory->RemoveItem(3, c.remove);
        EXPECT_EQ(level.tip(), "Used a Crowbar") << c.remove;
        EXPECT_EQ(level.inventory->GetSlotWithSameItem(3) >= 0, c.slotStays) << c.remove;
        if (c.slotStays) {
            using S = InventoryLevel::Shown;
            EXPECT_EQ(level.slots(), (std::vector<S>{{3, 1, "1", "CrowbarIcon"}}));
        }
        level.frames(1);
        EXPECT_EQ(level.onScreen().size(), c.slotStays ? 1u : 0u) << c.remove;
    }
}

TEST(Inventory, RemovingAnItemNotHeldDoesNothing) {
    InventoryLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.inventory->AddItem(1, 1);
    // Another item is held, so this also shows that the slot of item 1 is not touched by mistake.
    level.inventory->RemoveItem(2, 1);
    EXPECT_EQ(level.tip(), "(hidden)");
    EXPECT_EQ(level.inventory->m_slots.size(), 1u);
}

TEST(Inventory, RemovingAMiddleSlotKeepsTheOthersInOrder) {
    InventoryLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    for (int id : {1, 2, 3}) level.inventory->AddItem(id, 1);
    level.inventory->RemoveItem(2, 1);
    level.frames(1);
    EXPECT_EQ(level.inventory->GetSlotWithSameItem(1), 0);
    // The list closes the gap: item 3 moves from index 2 to 1. An index from GetSlotWithSameItem
    // therefore holds only until the next removal.
    EXPECT_EQ(level.inventory->GetSlotWithSameItem(3), 1);
    EXPECT_EQ(level.onScreen(), (std::vector<int>{1, 3}));
    level.inventory->AddItem(2, 1);
    EXPECT_EQ(level.onScreen(), (std::vector<int>{1, 3, 2})) << "a new slot is the last child";
}

// A scene binds the operations of several arguments and the picture effect by name.
TEST(Inventory, SceneEventListsCallTheItemTipAndEffectOperations) {
    GameLevel level(withInventory, [](std::string& text) {
        editWithInventory(text);
        addRootObjects(text, R"(  - name: Panel
    components:
      - Button:
          onClick:
            - {target: Game, component: Inventory, call: AddItem, args: [2, 3]}
            - {target: Game, component: Inventory, call: RemoveItem, args: [2, 1]}
            - {target: Game, component: GameControll, call: ShowTip, args: [1, 6]}
            - {target: Game, component: GameControll, call: SetEffect, args: [UnlimitedStamina]}
)");
    });
    ASSERT_TRUE(level.ready()) << level.problems;
    level.frames(1);
    // The four operations run in list order inside Click(), so no frame is needed before the
    // checks. Adding 3 and removing 1 leaves 2, and ShowTip comes after the tip of RemoveItem.
    level.object("Panel").getComponent<Button>()->Click();
    Inventory& inventory = *level.game->inventory;
    ASSERT_EQ(inventory.m_slots.size(), 1u);
    EXPECT_EQ(inventory.m_slots[0]->m_itemCount, 2);
    EXPECT_EQ(level.game->m_TipText->text(), "You take a Key") << "the later tip replaced the Used tip";
    EXPECT_TRUE(level.player->m_unlimitedStamina);
}

}  // namespace
}  // namespace gloam::test
