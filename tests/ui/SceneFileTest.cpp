/*
 * Loads scene text through the scene manager and checks both outcomes: a valid interface that can
 * be clicked, and sprite declarations that are refused with a position. The first test follows the
 * path from parsed fields to screen layout to a touch that reaches a call named in the file. The
 * last looks up sprites by name without loading any scene text.
 */
#include "UITestSupport.h"

#include "platform/scene/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

namespace gloam::test {
namespace {

class UISceneFileTest : public UITest {};

TEST_F(UISceneFileTest, AnInterfaceAuthoredInAFileLaysOutAndClicks) {
    setScreen(2560, 1440);
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(sprites:
  - {name: Knob, shape: Circle, color: [1, 1, 1, 0.5], size: [128, 128]}
objects:
  - name: Counter
    components:
      - CallCounter
  - name: HUD
    components:
      - Canvas: {referenceResolution: [1280, 720], matchWidthOrHeight: 0, sortOrder: 2}
    children:
      - name: Pause
        components:
          - UIRect: {anchorMin: [1, 1], anchorMax: [1, 1], pivot: [1, 1], anchoredPosition: [-10, -10], sizeDelta: [60, 60]}
          - Image: {sprite: Knob, fillAmount: 3}
          - Button: {onClick: [{target: Counter, component: CallCounter, call: Bump}]}
)",
                                              "hud", &errors))
        << (errors.empty() ? "" : errors.front().text());
    Scene& s = *runtime.scene();
    auto* image = s.findFirst<Image>();
    // The pointers are asserted because the checks below dereference them.
    ASSERT_TRUE(image && image->sprite);
    EXPECT_EQ(image->sprite->shape, SpriteShape::Circle);
    EXPECT_EQ(image->sprite->size, Vec2(128, 128));
    EXPECT_EQ(image->fillAmount(), 1.0f) << "a scene value above 1 is clamped";

    runtime.step(1.0f / 60);
    // The canvas scales by 2560 / 1280 = 2. The element's pivot and anchors sit at the top right
    // corner, so the offset of -10 units puts its right edge 20 pixels inside the screen, and 60
    // units become 120 pixels.
    const ScreenRect r = s.findByPath("HUD/Pause")->getComponent<UIRect>()->screenRect();
    EXPECT_NEAR(r.max().x, 2560 - 20, 0.01f);
    EXPECT_NEAR(r.size.x, 120, 0.01f);

    // Press and release get a step each, so the button meets them in separate frames.
    runtime.input().touchDown(0, r.center());
    runtime.step(1.0f / 60);
    runtime.input().touchUp(0, r.center());
    runtime.step(1.0f / 60);
    EXPECT_EQ(s.findFirst<CallCounter>()->calls, 1);
}

TEST_F(UISceneFileTest, BadSpriteDeclarationsAreRefusedWithTheirPlace) {
    const struct {
        const char* declaration;
        const char* message;
    } cases[] = {
        {"{name: A, colour: [1, 0, 0]}", "hud.yaml:2:15: sprite has no field 'colour'"},
        {"{shape: Ring}", "hud.yaml:2:5: a sprite declaration needs a name"},
        {"{name: A, size: [0, 64]}", "hud.yaml:2:21: a sprite's size is two positive numbers of pixels"},
        {"{name: A, shape: Star}", "hud.yaml:2:22: expected a SpriteShape (Rect, RoundedRect, Circle, Ring)"},
        {"Knob", "hud.yaml:2:5: expected a sprite declaration: a map with name: and its values"},
    };
    for (const auto& k : cases) {
        // A fresh list for each case keeps front() from returning an error of an earlier
        // declaration.
        std::vector<DocError> errors;
        const std::string text = std::string("sprites:\n  - ") + k.declaration + "\nobjects: []\n";
        EXPECT_FALSE(runtime.scenes().loadFromText(text, "hud", &errors)) << k.declaration;
        ASSERT_FALSE(errors.empty()) << k.declaration;
        // Only the start of the error text is compared, so wording after the expected message does
        // not fail the case.
        EXPECT_EQ(errors.front().text().substr(0, std::string(k.message).size()), k.message);
    }
}

TEST_F(UISceneFileTest, BuiltInSpritesNeedNoDeclaration) {
    for (const char* name : {"White", "Circle", "Ring"}) EXPECT_NE(runtime.assets().find<Sprite>(name), nullptr) << name;
    EXPECT_EQ(runtime.assets().find<Sprite>("Nope"), nullptr);
}

}  // namespace
}  // namespace gloam::test
