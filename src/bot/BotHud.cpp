/*
 * Reads the state of the game from the interface objects that hang on one GameControll. bind() has
 * to find that object first; until then the queries answer false, zero or empty text, except
 * slotPoint(), which needs a bound game. Positions come from the screen rectangles, ready to be
 * tapped or dragged.
 */
#include "bot/BotHud.h"

#include "game/GameControll.h"
#include "interaction/Inventory.h"
#include "interaction/Slot.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

#include <cstdio>

namespace gloam {
namespace {

bool shown(const Ref<SceneObject>& panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

bool BotHud::bind(Scene& scene) {
    m_game = scene.findFirst<GameControll>(true);
    return bound();
}

bool BotHud::pictures(int& found, int& needed) const {
    if (!m_game || !m_game->m_currentPapersCountText) return false;
    // Both numbers must parse. On false `found` may already have been written, as with the text
    // "2".
    return std::sscanf(m_game->m_currentPapersCountText->text().c_str(), "%d/%d", &found, &needed) == 2;
}

bool BotHud::allPicturesFound() const {
    int found = 0, needed = 0;
    // A counter of "0/0" does not count as finished.
    return pictures(found, needed) && needed > 0 && found >= needed;
}

std::string BotHud::tip() const {
    if (!m_game || !m_game->m_TipText || !m_game->m_TipText->sceneObject().activeInHierarchy()) return "";
    return m_game->m_TipText->text();
}

int BotHud::slotCount() const {
    if (!m_game || !m_game->inventory) return 0;
    return static_cast<int>(m_game->inventory->m_slots.size());
}

Vec2 BotHud::slotPoint(int i) const {
    // The caller keeps i between 0 and slotCount() - 1; nothing is checked here.
    Slot* slot = m_game->inventory->m_slots[static_cast<size_t>(i)].get();
    // (-1, -1) stands for no point: the slot is gone or has no rectangle.
    if (!slot) return Vec2(-1.0f);
    SceneObject& icon = slot->m_icon ? slot->m_icon->sceneObject() : slot->sceneObject();
    UIRect* rect = icon.getComponent<UIRect>();
    return rect ? rect->screenRect().center() : Vec2(-1.0f);
}

bool BotHud::cutscenePoint(Vec2& out) const {
    if (!m_game || !shown(m_game->m_cutscenePanel)) return false;
    // Its button (the panel itself, or one on it such as "Continue").
    Button* button = m_game->m_cutscenePanel->getComponentInChildren<Button>();
    // Without a button the panel itself is the thing to tap.
    SceneObject& pressed = button ? button->sceneObject() : *m_game->m_cutscenePanel;
    UIRect* rect = pressed.getComponent<UIRect>();
    out = rect ? rect->screenRect().center() : Vec2(-1.0f);
    return rect != nullptr;
}

bool BotHud::bound() const { return static_cast<bool>(m_game); }
bool BotHud::caught() const { return m_game && shown(m_game->gameOverPanel); }
bool BotHud::won() const { return m_game && shown(m_game->gameWinPanel); }

}  // namespace gloam
