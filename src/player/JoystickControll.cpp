/*
 * Turns pointer events on a stick's base into two virtual input axes. Enabling registers the axes
 * and disabling removes them, while start finds the two images that the pointer handlers work on.
 * A press or drag goes through onDrag, which stores inputVector, moves the knob and passes the
 * value to UpdateAxis; a release sends zeros the same way.
 */
#include "player/JoystickControll.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UIRect.h"
#include "platform/scene/FieldCodecs.h"

#include <cmath>

namespace gloam {

void JoystickControll::onEnable() { CreateVirtualAxes(); }

void JoystickControll::onDisable() {
    Input& input = runtime().input();
    // Removed under the names they were registered with, since the public names may have changed
    // meanwhile. Clearing the copies makes UpdateAxis write nothing until the axes are created
    // again.
    if (!m_HorizontalVirtualAxis.empty()) input.removeAxis(m_HorizontalVirtualAxis);
    if (!m_VerticalVirtualAxis.empty()) input.removeAxis(m_VerticalVirtualAxis);
    m_HorizontalVirtualAxis.clear();
    m_VerticalVirtualAxis.clear();
}

void JoystickControll::start() {
    joystickBorder = getComponent<Image>();
    Transform* knob = transform().child(0);
    joystickCircle = knob ? knob->sceneObject().getComponent<Image>() : nullptr;
    if (!joystickBorder || !joystickCircle)
        log::warn("player", "JoystickControll on '{}' needs an Image on its object and on its first child",
                  sceneObject().path());
}

void JoystickControll::onPointerDown(const PointerEvent& e) { onDrag(e); }

void JoystickControll::onDrag(const PointerEvent& e) {
    UIRect* rect = joystickBorder->sceneObject().getComponent<UIRect>();
    Vec2 local{0.0f};
    // Without a UIRect the size is zero, which makes usableBase false and keeps rect from being
    // used below.
    const Vec2 size = rect ? rect->size() : Vec2(0.0f);
    const bool usableBase = size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y);
    if (!usableBase && !m_reportedBadBase) {
        log::warn("player", "JoystickControll on '{}': the base has no usable rectangle (size {} x {}); the stick keeps its value",
                  sceneObject().path(), size.x, size.y);
        m_reportedBadBase = true;
    }
    // A point that cannot be placed in the base keeps the last value, which is written again.
    if (usableBase && rect->screenToLocal(e.position, local)) {
        // On a base 200 wide with a centred pivot, a finger on the edge is 100 units out and gives
        // 0.5, with the knob at 0.5 * 200 * 0.5 = 50. The full value 1 takes 200 units and puts
        // the knob on the edge.
        Vec2 p(local.x / size.x, local.y / size.y);
        const float length = glm::length(p);
        // Shortened to length 1 with the direction kept: (1.2, 0.9) has length 1.5 and becomes
        // (0.8, 0.6).
        if (length > 1.0f) p = length > 0.00001f ? p / length : Vec2(0.0f);
        inputVector = p;
        setKnob(Vec2(p.x * size.x * 0.5f, p.y * size.y * 0.5f));
    }
    UpdateAxis(inputVector);
}

void JoystickControll::onPointerUp(const PointerEvent&) {
    // Cleared too, so that a later drag whose point cannot be placed writes 0 and not the value
    // from before the release.
    inputVector = Vec2(0.0f);
    UpdateAxis(Vec2(0.0f));
    setKnob(Vec2(0.0f));
}

void JoystickControll::UpdateAxis(Vec2 axis) {
    Input& input = runtime().input();
    if (!m_HorizontalVirtualAxis.empty()) input.setAxis(m_HorizontalVirtualAxis, axis.x);
    if (!m_VerticalVirtualAxis.empty()) input.setAxis(m_VerticalVirtualAxis, axis.y);
}

void JoystickControll::CreateVirtualAxes() {
    Input& input = runtime().input();
    if (verticalAxisName.empty() || horizontalAxisName.empty())
        log::warn("player", "JoystickControll on '{}': an axis without a name is not registered", sceneObject().path());
    // Copied, because removal and writing must use the registered name even if the public one is
    // changed later. An empty name stays empty and is skipped everywhere.
    m_VerticalVirtualAxis = verticalAxisName;
    if (!m_VerticalVirtualAxis.empty()) input.createAxis(m_VerticalVirtualAxis);
    m_HorizontalVirtualAxis = horizontalAxisName;
    if (!m_HorizontalVirtualAxis.empty()) input.createAxis(m_HorizontalVirtualAxis);
}

void JoystickControll::setKnob(Vec2 anchoredPosition) {
    if (UIRect* knob = joystickCircle->sceneObject().getComponent<UIRect>()) knob->setAnchoredPosition(anchoredPosition);
}

GLOAM_COMPONENT_BEGIN(JoystickControll)
    t.state("joystickBorder", &JoystickControll::joystickBorder);
    t.state("joystickCircle", &JoystickControll::joystickCircle);
    t.state("inputVector", &JoystickControll::inputVector);
    t.state("m_HorizontalVirtualAxis", &JoystickControll::m_HorizontalVirtualAxis);
    t.state("m_VerticalVirtualAxis", &JoystickControll::m_VerticalVirtualAxis);
    t.field("horizontalAxisName", &JoystickControll::horizontalAxisName);
    t.field("verticalAxisName", &JoystickControll::verticalAxisName);
    t.op("CreateVirtualAxes", &JoystickControll::CreateVirtualAxes);
GLOAM_COMPONENT_END

}  // namespace gloam
