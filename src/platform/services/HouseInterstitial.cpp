#include "platform/services/HouseInterstitial.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/ServiceOverlay.h"

namespace gloam {

HouseInterstitial& HouseInterstitial::show(Scene& scene, const HouseCreative& creative, const std::string& adUnitId) {
    using namespace overlay;
    SceneObject& root = screen(scene, "HouseInterstitial", Color::rgba(0.02f, 0.0f, 0.0f, 0.97f));
    auto& ad = *root.addComponent<HouseInterstitial>();
    ad.m_creative = creative.id;
    ad.m_adUnitId = adUnitId;

    // The card keeps to the 720-unit height; a wide screen only adds backdrop at the sides.
    SceneObject& card = panel(root, "Card", centred({0, 0}, {1040, 600}), Color::rgba(0.09f, 0.02f, 0.02f, 1));
    panel(card, "Glow", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 8}}, Color::rgba(0.7f, 0.05f, 0.05f, 1), false);
    SceneObject& badge = panel(card, "Badge", {{0, 1}, {0, 1}, {0, 1}, {28, -28}, {64, 34}},
                               Color::rgba(0.95f, 0.8f, 0.3f, 1));
    label(badge, "Label", "AD", fill(), 20, TextAlignment::Center, Color::rgba(0.1f, 0.05f, 0, 1));
    label(card, "Title", "GLOAM", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -70}, {900, 120}}, 104, TextAlignment::Center,
          Color::rgba(0.85f, 0.1f, 0.1f, 1));
    label(card, "Headline", creative.headline, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -210}, {940, 56}}, 40);
    label(card, "Body", creative.body, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -280}, {900, 120}}, 26,
          TextAlignment::Top, Color::rgba(0.8f, 0.8f, 0.8f, 1));
    button(card, "Action", creative.action, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 48}, {380, 76}},
           Color::rgba(0.55f, 0.08f, 0.08f, 1), ad, "Close", 32);
    button(card, "Close", "X", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {64, 64}}, Color::rgba(0.2f, 0.2f, 0.24f, 1), ad,
           "Close", 30);
    return ad;
}

void HouseInterstitial::Close() {
    if (!sceneObject().activeSelf()) return;  // a second press in the same frame
    log::info("ads", "house ad '{}' closed", m_creative);
    sceneObject().setActive(false);
    scene().destroy(sceneObject());
}

GLOAM_COMPONENT_BEGIN(HouseInterstitial)
t.state("m_creative", &HouseInterstitial::m_creative);
t.state("m_adUnitId", &HouseInterstitial::m_adUnitId);
t.op("Close", &HouseInterstitial::Close);
GLOAM_COMPONENT_END

}  // namespace gloam
