#pragma once
// The on-screen movement stick. While enabled it registers two virtual axes (by default
// "Horizontal" and "Vertical") and, while a finger presses or drags it, writes the finger's
// offset from the base's pivot, divided by the base's size and kept within length 1.
// Lifting the finger puts both axes and the knob back to 0 at once.
//
// The base is the Image on the component's own object, the knob the Image on its first
// child; both need a UIRect.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Image;

class JoystickControll : public Component {
    GLOAM_COMPONENT(JoystickControll)
private:
    Ref<Image> joystickBorder;
    Ref<Image> joystickCircle;
    Vec2 inputVector{0.0f};
    // The names the axes were registered under; empty while not registered.
    std::string m_HorizontalVirtualAxis;
    std::string m_VerticalVirtualAxis;

public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    // Writes x to the horizontal axis and y to the vertical one.
    void UpdateAxis(Vec2 axis);
    // Creates and registers both axes.
    void CreateVirtualAxes();

    Vec2 value() const { return inputVector; }

private:
    void setKnob(Vec2 anchoredPosition);
    bool m_reportedBadBase = false;
};

}  // namespace gloam
