/*
 * Builds overlay interface objects in code. screen makes a root object with its canvas and
 * backdrop; panel and label each add one child and position it through place; button is a panel
 * with a label on it and a click call added. Callers nest elements by passing a returned object as
 * the parent of the next.
 */
#include "platform/services/ServiceOverlay.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Assets.h"
#include "platform/scene/EventList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIRect.h"

namespace gloam::overlay {
namespace {

// The rounded shape of the overlay's panels and buttons, made once per asset store.
Sprite* roundedSprite(AssetStore& assets) {
    constexpr const char* kName = "ServiceOverlayRounded";
    // The asset store is the cache: the first call adds the sprite, later ones find it by name.
    if (Sprite* s = assets.find<Sprite>(kName)) return s;
    auto s = std::make_unique<Sprite>(kName);
    s->shape = SpriteShape::RoundedRect;
    s->size = {256, 256};
    s->cornerRadius = 24;
    return assets.add(std::move(s));
}

UIRect& place(SceneObject& o, const Place& p) {
    auto* r = o.addComponent<UIRect>();
    r->setAnchors(p.anchorMin, p.anchorMax);
    r->setPivot(p.pivot);
    r->setSizeDelta(p.size);
    r->setAnchoredPosition(p.position);
    return *r;
}

}  // namespace

SceneObject& screen(Scene& scene, std::string name, Color backdrop) {
    SceneObject& root = scene.createObject(std::move(name));
    auto* canvas = root.addComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    // Scales by height alone: a 2400 x 1080 window has scale 1080 / 720 = 1.5, so the canvas is
    // 1600 units wide and 720 high.
    canvas->matchWidthOrHeight = 1;
    canvas->sortOrder = kSortOrder;
    SceneObject& back = scene.createObject("Backdrop", &root.transform());
    // Anchored corner to corner with no extra size, so it covers the canvas at any width.
    place(back, fill());
    back.addComponent<Image>()->setColor(backdrop);
    return root;
}

SceneObject& panel(SceneObject& parent, std::string name, const Place& p, Color color, bool rounded) {
    SceneObject& o = parent.scene().createObject(std::move(name), &parent.transform());
    place(o, p);
    auto* image = o.addComponent<Image>();
    image->setColor(color);
    if (rounded) image->setSprite(roundedSprite(parent.scene().runtime().assets()));
    return o;
}

TextLabel& label(SceneObject& parent, std::string name, std::string_view text, const Place& p, int fontSize,
                 TextAlignment alignment, Color color) {
    SceneObject& o = parent.scene().createObject(std::move(name), &parent.transform());
    place(o, p);
    auto* l = o.addComponent<TextLabel>();
    l->fontSize = fontSize;
    l->alignment = alignment;
    l->setColor(color);
    l->setText(text);
    return *l;
}

Button& button(SceneObject& parent, std::string name, std::string_view text, const Place& p, Color color,
               Component& target, const char* operation, int fontSize) {
    SceneObject& o = panel(parent, std::move(name), p, color);
    auto* b = o.addComponent<Button>();
    EventCall call;
    call.target = target.sceneObject().handle();
    call.type = &target.type();
    // The name must match an operation registered by the target's component type; an unknown one
    // gives null.
    call.operation = target.type().operation(operation);
    call.operationName = operation;
    call.targetPath = target.sceneObject().path();
    // With no operation found the button is still built and returned, but its click calls nothing.
    if (!call.operation) log::error("services", "{} has no operation {}", target.typeName(), operation);
    else b->onClick.calls.push_back(std::move(call));
    label(o, "Label", text, fill(), fontSize);
    return *b;
}

}  // namespace gloam::overlay
