#pragma once
// An interface button. A click is a pointer going down on the button (or an element below
// it) and coming up over it again; it invokes onClick. A button that is not interactable
// ignores presses, and one made non-interactable while held does not click. A `cancel`
// button (a panel's back or close) is also clicked by Escape or a game controller's B while
// a pointer could press it (UINavigation).

#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Button : public Component {
    GLOAM_COMPONENT(Button)
public:
    bool interactable = true;
    bool cancel = false;
    EventList onClick;

    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    void setInteractable(bool on);
    bool isPressed() const { return m_pressed; }
    // Invokes onClick as a press would (scene events, input scripts); nothing when not
    // interactable.
    void Click();

private:
    bool m_pressed = false;
    int m_pointerId = 0;
};

}  // namespace gloam
