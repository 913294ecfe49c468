/*
 * Turns a press and release of one pointer into onClick: onPointerDown claims the pointer by id,
 * onPointerUp accepts only that id, and disabling the button or its interactable state in between
 * drops the claim.
 */
#include "platform/ui/Button.h"

#include "platform/scene/FieldCodecs.h"
#include "platform/ui/PointerEvent.h"

namespace gloam {

void Button::onDisable() { m_pressed = false; }

void Button::onPointerDown(const PointerEvent& e) {
    if (!interactable || m_pressed) return;
    m_pressed = true;
    m_pointerId = e.pointerId;
}

void Button::onPointerUp(const PointerEvent& e) {
    if (!m_pressed || e.pointerId != m_pointerId) return;
    // Cleared before the hover test, so a release elsewhere, or over nothing, also frees the
    // button for the next press.
    m_pressed = false;
    const SceneObject* over = e.hovered.get();
    const bool overButton = over && (over == &sceneObject() || over->transform().isChildOf(&transform()));
    if (overButton) Click();
}

void Button::setInteractable(bool on) {
    interactable = on;
    if (!on) m_pressed = false;
}

void Button::Click() {
    if (interactable) onClick.invoke();
}

GLOAM_COMPONENT_BEGIN(Button)
t.field("interactable", &Button::interactable);
t.field("cancel", &Button::cancel);
t.field("onClick", &Button::onClick);
t.state("pressed", &Button::m_pressed);
t.op("Click", &Button::Click);
GLOAM_COMPONENT_END

}  // namespace gloam
