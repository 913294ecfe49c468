// The tip line of GameControll: one short message at a time, hidden again after
// m_TipShowTime seconds of game time; a newer tip replaces the shown one.

#include "game/GameControll.h"
#include "interaction/Inventory.h"
#include "interaction/ItemsDatabase.h"
#include "platform/core/Log.h"
#include "platform/scene/Texts.h"
#include "platform/ui/TextLabel.h"

#include <string>

namespace gloam {
namespace {
const TextKey kNeedItem("tips.needItem", 1);
const TextKey kDoorJammed("tips.doorJammed");
const TextKey kAllPictures("tips.allPictures");
const TextKey kUsedItem("tips.usedItem", 1);
const TextKey kNoPower("tips.noPower");
const TextKey kTookItem("tips.tookItem", 1);
}  // namespace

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
            text = fillText(textOf(scene(), kNeedItem), {TipItemName(itemId, type)});
            break;
        case 1:
            text = textOf(scene(), kDoorJammed);
            break;
        case 3:
            text = textOf(scene(), kAllPictures);
            break;
        case 4:
            text = fillText(textOf(scene(), kUsedItem), {TipItemName(itemId, type)});
            break;
        case 5:
            text = textOf(scene(), kNoPower);
            break;
        case 6:
            text = fillText(textOf(scene(), kTookItem), {TipItemName(itemId, type)});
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
