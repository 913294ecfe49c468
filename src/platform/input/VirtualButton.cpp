/*
 * Turns pointer presses on an interface element into one press and one release of a named button,
 * remembering which pointer holds it.
 */
#include "platform/input/VirtualButton.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/PointerEvent.h"

namespace gloam {

void VirtualButton::onDisable() { release(); }

void VirtualButton::onPointerDown(const PointerEvent& e) {
    if (buttonName.empty()) {
        log::warn("input", "VirtualButton on '{}' has no buttonName; the press does nothing", sceneObject().path());
        return;
    }
    // A second finger on a held button changes nothing; the first one releases it.
    if (m_held) return;
    runtime().input().pressButton(buttonName);
    m_held = true;
    m_pointerId = e.pointerId;
}

void VirtualButton::onPointerUp(const PointerEvent& e) {
    // The lift of a finger that does not hold the button is ignored.
    if (m_held && e.pointerId == m_pointerId) release();
}

// Reached by lifting and by disabling; the guard lets only the first of them release the press.
void VirtualButton::release() {
    if (!m_held) return;
    m_held = false;
    runtime().input().releaseButton(buttonName);
}

GLOAM_COMPONENT_BEGIN(VirtualButton)
    t.field("buttonName", &VirtualButton::buttonName);
    t.state("m_held", &VirtualButton::m_held);
GLOAM_COMPONENT_END

}  // namespace gloam
