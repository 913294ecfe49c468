// The tip line of GameControll: one short message at a time, hidden again after
// m_TipShowTime seconds of game time; a newer tip replaces the shown one.

#include "game/GameControll.h"
#include "interaction/Inventory.h"
#include "interaction/ItemsDatabase.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLabel.h"

#include <string>

namespace gloam {

std::string GameControll::TipItemName(int itemId, int type) const {
    // By list position, not by id: each record is authored at the position of its id.
    const std::vector<Database>& items = inventory->m_itemsDatabase->Items;
    if (itemId < 0 || static_cast<size_t>(itemId) >= items.size()) {
        log::warn("game", "tip {}: no item at position {} of the item database ({} records); shown without a name",
                  type, itemId, items.size());
        return {};
    }
    return items[static_cast<size_t>(itemId)].name;
}

void GameControll::ShowTip(int itemId, int type) {
    std::string text;
    switch (type) {
        case 0:
            text = "You need a " + TipItemName(itemId, type);
            break;
        case 1:
            text = "Door is jamned!";
            break;
        case 3:
            text = "I need to find all pictures before leave this place!";
            break;
        case 4:
            text = "Used a " + TipItemName(itemId, type);
            break;
        case 5:
            text = "No Power!";
            break;
        case 6:
            text = "You take a " + TipItemName(itemId, type);
            break;
        default:
            // Type 2 and unknown types leave the tip on screen and its pending hide alone.
            return;
    }
    stopRoutine(m_tipRoutine);
    m_tipRoutine = 0;
    m_TipText->sceneObject().setActive(true);
    m_TipText->setText(text);
    m_tipRoutine = startRoutine(WaitForTip());
}

Routine GameControll::WaitForTip() {
    co_await wait(m_TipShowTime);
    m_TipText->setText("");
    m_TipText->sceneObject().setActive(false);
}

}  // namespace gloam
