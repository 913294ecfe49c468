#pragma once
// An interface slider: a value between minValue and maxValue (whole numbers when
// wholeNumbers is set), always read clamped. Pressing or dragging on it moves the value to
// the pointer's place along its track: the parent rectangle of handleRect, else of
// fillRect, else the slider's own. Every change of the value, from the interface or from
// setValue, invokes onValueChanged; setValueWithoutNotify changes it silently. The fill's
// and the handle's anchors follow the value.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UIRect.h"

namespace gloam {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
GLOAM_ENUM_NAMES(SliderDirection, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})

class Slider : public Component {
    GLOAM_COMPONENT(Slider)
public:
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;
    EventList onValueChanged;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    float value() const { return clampValue(m_value); }
    // Both refuse NaN with a log line.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Scene events: the one-argument operation sets the value and notifies.
    void SetValue(float v) { setValue(v); }

private:
    void checkFields(FieldCheck& check);
    float clampValue(float v) const;
    bool set(float v, bool notify);
    void followPointer(const PointerEvent& e);
    UIRect* track() const;
    void updateVisuals();

    float m_value = 0.0f;
    bool m_dragging = false;
    int m_pointerId = 0;
};

}  // namespace gloam
