#pragma once
// Screens that the local services put over the game (the house interstitial, the review
// prompt, the store's purchase sheet), built in code from the run time's interface
// elements: a canvas on top of every other, a backdrop that catches every pointer so
// nothing below is pressed, panels, labels, and buttons that call an operation of a
// component of the screen.

#include "platform/core/Types.h"
#include "platform/ui/TextLabel.h"

#include <string>
#include <string_view>

namespace gloam {

class Button;
class Component;
class Scene;
class SceneObject;

namespace overlay {

// Above every canvas a scene file may author.
inline constexpr int kSortOrder = 30000;

// Where an element sits in its parent, in reference units of a 1280 x 720 canvas that
// keeps its height.
struct Place {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 position{0.0f};
    Vec2 size{100.0f, 100.0f};
};
// The whole parent.
inline Place fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
// A box of `size` centred at `position` from the parent's centre.
inline Place centred(Vec2 position, Vec2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size}; }

// A new root object of the scene holding a full-screen canvas and a backdrop of `color`.
SceneObject& screen(Scene& scene, std::string name, Color backdrop);
// A rectangle of colour (rounded corners when `rounded`).
SceneObject& panel(SceneObject& parent, std::string name, const Place& place, Color color, bool rounded = true);
TextLabel& label(SceneObject& parent, std::string name, std::string_view text, const Place& place, int fontSize,
                 TextAlignment alignment = TextAlignment::Center, Color color = {});
// A button whose click calls `operation` (a registered operation without arguments) of
// `target`.
Button& button(SceneObject& parent, std::string name, std::string_view text, const Place& place, Color color,
               Component& target, const char* operation, int fontSize = 28);

}  // namespace overlay
}  // namespace gloam
