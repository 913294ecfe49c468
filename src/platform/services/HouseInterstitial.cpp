/*
 * Builds a full-screen house ad out of scene objects and takes it down again. show makes the root,
 * puts the component on it and only then adds the card, since both buttons need that component as
 * their target. Either button leads to Close, which switches off and destroys the root that the
 * card hangs from.
 */
#include "platform/services/HouseInterstitial.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/ServiceOverlay.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace gloam {
namespace {

// A sprite showing one of the built-in picture textures, made once per asset store.
Sprite* pictureSprite(AssetStore& assets, const char* texture) {
    // The asset name carries the texture name, so "picture_2" is kept as "HouseAd_picture_2" and a
    // later ad with that picture finds the same sprite.
    const std::string name = std::string("HouseAd_") + texture;
    if (Sprite* s = assets.find<Sprite>(name)) return s;
    auto s = std::make_unique<Sprite>(name);
    s->texture = assets.find<Texture>(texture);
    s->size = {256, 256};
    return assets.add(std::move(s));
}

}  // namespace

HouseInterstitial& HouseInterstitial::show(Scene& scene, const HouseCreative& creative, const std::string& adUnitId) {
    using namespace overlay;
    SceneObject& root = screen(scene, "HouseInterstitial", Color::rgba(0.02f, 0.0f, 0.0f, 1.0f));
    auto& ad = *root.addComponent<HouseInterstitial>();
    ad.m_creative = creative.id;
    ad.m_adUnitId = adUnitId;

    // The card keeps to the 720-unit height; a wide screen only adds backdrop at the sides.
    SceneObject& card = panel(root, "Card", centred({0, 0}, {1040, 600}), Color::rgba(0.09f, 0.02f, 0.02f, 1));
    SceneObject& badge = panel(card, "Badge", {{0, 1}, {0, 1}, {0, 1}, {28, -28}, {64, 34}},
                               Color::rgba(0.95f, 0.8f, 0.3f, 1));
    label(badge, "Label", "AD", fill(), 20, TextAlignment::Center, Color::rgba(0.1f, 0.05f, 0, 1));
    label(card, "Title", "GLOAM", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {900, 110}}, 96, TextAlignment::Center,
          Color::rgba(0.85f, 0.1f, 0.1f, 1));
    // The level's picture in a frame on the left, the pitch on the right.
    SceneObject& frame = panel(card, "Frame", centred({-270, -50}, {320, 320}), Color::rgba(0.22f, 0.14f, 0.08f, 1), false);
    SceneObject& picture = panel(frame, "Picture", centred({0, 0}, {280, 280}), Color(), false);
    picture.getComponent<Image>()->setSprite(pictureSprite(scene.runtime().assets(), creative.picture));
    // The text is 520 wide around x 190, so it runs from -70 to 450; the frame ends at -270 + 160
    // = -110, which leaves a gap of 40.
    const Vec2 column{190, 0};
    label(card, "Headline", creative.headline, centred(column + Vec2(0, 70), {520, 56}), 40, TextAlignment::Left);
    label(card, "Body", creative.body, centred(column + Vec2(0, -10), {520, 100}), 26, TextAlignment::TopLeft,
          Color::rgba(0.8f, 0.8f, 0.8f, 1));
    // The centre lies at x 190 - 70 = 120 and the width is 380, so the left edge is at -70, in
    // line with the text above.
    button(card, "Action", creative.action, centred(column + Vec2(-70, -140), {380, 76}),
           Color::rgba(0.55f, 0.08f, 0.08f, 1), ad, "Close", 32);
    button(card, "Close", "X", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {64, 64}}, Color::rgba(0.2f, 0.2f, 0.24f, 1), ad,
           "Close", 30);
    return ad;
}

void HouseInterstitial::Close() {
    if (!sceneObject().activeSelf()) return;  // a second press in the same frame
    log::info("ads", "house ad '{}' closed", m_creative);
    // Must come before destroy: the check at the top reads this flag to stop a repeated call.
    sceneObject().setActive(false);
    scene().destroy(sceneObject());
}

GLOAM_COMPONENT_BEGIN(HouseInterstitial)
t.state("m_creative", &HouseInterstitial::m_creative);
t.state("m_adUnitId", &HouseInterstitial::m_adUnitId);
// The buttons in show name this operation by the text "Close", so the two must be changed
// together.
t.op("Close", &HouseInterstitial::Close);
GLOAM_COMPONENT_END

}  // namespace gloam
