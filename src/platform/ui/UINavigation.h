#pragma once
// The interface driven by the keyboard or a game controller; one per scene. It acts only
// while the pointer is free (Input::cursorLocked false: menus, panels, pause), never in
// play. The elements it knows are the buttons and sliders a pointer could press now:
// active, enabled, interactable, and the topmost element at their centre (so those behind
// an open panel are out of reach). Every frame, after input:
//
//   "UI Up/Down/Left/Right"  move the focus to the nearest element in that direction; with
//                            nothing focused, focus the first element of the topmost canvas
//                            that has one. Left and right on a focused slider step its
//                            value by a twentieth of its range (1 with whole numbers).
//   "Submit"                 clicks the focused button; with nothing focused, clicks the
//                            only element there is, or focuses the first of several (so a
//                            second press is needed where a wrong button would cost).
//   "Cancel"                 clicks the first reachable button marked `cancel` (a panel's
//                            back or close button).
//
// The focused element's image (a slider's handle) is drawn lighter while it has the focus.
// A pointer press, a finger or capturing the pointer ends the focus.

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/ui/UIRect.h"

#include <vector>

namespace gloam {

class Button;
class Image;
class Slider;

class UINavigation : public SceneService {
public:
    explicit UINavigation(Scene& scene);

    static UINavigation* of(Scene& scene);

    void beforeFrame() override;

    // The element with the focus, or nullptr.
    SceneObject* focused() const { return m_focus.get(); }
    // Gives the focus to an element (nullptr: none), as a scene's own code may.
    void setFocus(SceneObject* element);
    // Whether "Cancel" clicked a button this frame: a page that Escape closed, so that the
    // same press does not also act as the pause key on what lies below it.
    bool cancelClicked() const { return m_cancelClickedFrame == m_frame; }

    // How much lighter a focused element is drawn: its colour mixed this far toward white.
    static constexpr float kHighlight = 0.45f;

private:
    struct Element {
        SceneObject* object = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        ScreenRect rect;
    };

    void gather();
    void gatherBelow(SceneObject& object);
    bool reachable(SceneObject& object, ScreenRect& rect);
    const Element* find(const SceneObject* object) const;
    const Element* nearest(const Element& from, Vec2 direction) const;
    void step(const Element& slider, float sign);
    void highlight(SceneObject* element);
    void unhighlight();

    Scene& m_scene;
    std::vector<Element> m_elements;
    Ref<SceneObject> m_focus;
    uint64_t m_frame = 0;
    uint64_t m_cancelClickedFrame = ~uint64_t{0};
    Ref<Image> m_lit;
    Color m_litOriginal;
    Color m_litShown;
};

}  // namespace gloam
