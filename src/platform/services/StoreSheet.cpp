/*
 * Asks the player about one purchase and leaves the answer in a StoreDecision shared with the
 * caller. show builds the screen, its buttons call Buy or Cancel, and answer records the choice
 * and destroys the sheet's object. onDestroy settles a sheet that goes unanswered.
 */
#include "platform/services/StoreSheet.h"

#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Texts.h"
#include "platform/services/ServiceOverlay.h"

namespace gloam {
namespace {
const TextKey kTitle("store.title");
const TextKey kNote("store.note");
const TextKey kBuy("store.buy");
const TextKey kCancel("store.cancel");
}  // namespace

StoreSheet& StoreSheet::show(Scene& scene, const std::string& productId, std::shared_ptr<StoreDecision> decision) {
    using namespace overlay;
    SceneObject& root = screen(scene, "StoreSheet", Color::rgba(0, 0, 0, 0.65f));
    // Added before the buttons, which need it as the target of their calls.
    auto& sheet = *root.addComponent<StoreSheet>();
    sheet.m_decision = std::move(decision);
    sheet.m_productId = productId;
    // Anchored and pivoted at the bottom centre, so the card rests on the screen's lower edge.
    SceneObject& card = panel(root, "Card", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {760, 330}},
                              Color::rgba(0.93f, 0.93f, 0.95f, 1));
    label(card, "Store", textOf(scene, kTitle), {{0, 1}, {0, 1}, {0, 1}, {32, -24}, {400, 30}}, 22, TextAlignment::Left,
          Color::rgba(0.35f, 0.35f, 0.4f, 1));
    label(card, "Product", productId, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -70}, {700, 50}}, 34,
          TextAlignment::Center, Color::rgba(0.1f, 0.1f, 0.12f, 1));
    label(card, "Note", textOf(scene, kNote), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -128}, {700, 36}},
          22, TextAlignment::Center, Color::rgba(0.35f, 0.35f, 0.4f, 1));
    // Centred at -170 and 170 and 300 wide, the buttons leave a gap of 40 between them.
    button(card, "Buy", textOf(scene, kBuy), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-170, 40}, {300, 72}}, Color::rgba(0.1f, 0.45f, 0.2f, 1),
           sheet, "Buy", 30);
    button(card, "Cancel", textOf(scene, kCancel), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {170, 40}, {300, 72}},
           Color::rgba(0.4f, 0.4f, 0.45f, 1), sheet, "Cancel", 28);
    return sheet;
}

void StoreSheet::Buy() { answer(true); }
void StoreSheet::Cancel() { answer(false); }

void StoreSheet::answer(bool agreed) {
    // The first answer stands; further presses do nothing.
    if (!m_decision || m_decision->answered) return;
    // Set before destroying, so onDestroy finds the question settled.
    m_decision->answered = true;
    m_decision->agreed = agreed;
    scene().destroy(sceneObject());
}

void StoreSheet::onDestroy() {
    // agreed stays false, which reads as a cancel.
    if (m_decision && !m_decision->answered) m_decision->answered = true;
}

GLOAM_COMPONENT_BEGIN(StoreSheet)
t.state("m_productId", &StoreSheet::m_productId);
// These names must match the strings show gives its buttons.
t.op("Buy", &StoreSheet::Buy);
t.op("Cancel", &StoreSheet::Cancel);
GLOAM_COMPONENT_END

}  // namespace gloam
