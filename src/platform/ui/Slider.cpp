/*
 * Keeps a value inside a range and moves the fill and handle anchors with it. Pointer events
 * become a fraction of the track, which setNormalizedValue maps onto the range; it, setValue and
 * setValueWithoutNotify all end in set, which clamps, compares, updates the anchors and then
 * notifies. The range fields are public and may change at any time, so value() clamps again on
 * each read. One pointer drives the slider at a time, from onPointerDown until its release or
 * onDisable.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/PointerEvent.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// True where the value grows against the screen axis, whose origin is bottom-left.
bool reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int axisOf(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom ? 1 : 0;
}

}  // namespace

void Slider::awake() {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {
        log::warn("ui", "Slider on '{}': range {}..{} is not finite; 0..1 is used", sceneObject().path(), minValue,
                  maxValue);
        minValue = 0.0f;
        maxValue = 1.0f;
    }
    // The range is repaired first because minValue is the fallback here.
    if (std::isnan(m_value)) {
        log::warn("ui", "Slider on '{}': value is not a number; {} is used", sceneObject().path(), minValue);
        m_value = minValue;
    }
    m_value = clampValue(m_value);
}

void Slider::checkFields(FieldCheck& check) {
    if (minValue > maxValue)
        check.warn("minValue", fmt::format("Slider minValue {} is above its maxValue {}; its values stay between the two",
                                           minValue, maxValue));
}

void Slider::onEnable() { updateVisuals(); }

void Slider::onDisable() { m_dragging = false; }

float Slider::clampValue(float v) const {
    // A range written backwards still holds its values between its two ends.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Rounding can leave the range, so the result is clamped to the whole numbers inside it: in
    // 0..2.6, 2.6 rounds to 3 and comes back to 2. A range holding no whole number, such as
    // 0.2..0.8, leaves the value unrounded.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi)) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A backwards one works, as both differences change sign:
    // with minValue 10 and maxValue 0, a value of 8 gives -2 / -10 = 0.2.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    set(minValue + (maxValue - minValue) * t, true);
}

void Slider::setValue(float v) { set(v, true); }

void Slider::setValueWithoutNotify(float v) { set(v, false); }

bool Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        log::warn("ui", "Slider on '{}': value NaN refused; it stays {}", sceneObject().path(), value());
        return false;
    }
    const float before = value();
    m_value = clampValue(v);
    // Compared after clamping and rounding, so a drag within one whole-number step neither moves
    // the anchors nor notifies.
    if (m_value == before) return false;
    updateVisuals();
    if (notify) onValueChanged.invoke();
    return true;
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (!interactable || m_dragging) return;
    m_dragging = true;
    m_pointerId = e.pointerId;
    followPointer(e);
}

void Slider::onDrag(const PointerEvent& e) {
    // Losing interactable pauses the drag without ending it; following resumes if it is set again
    // before the release.
    if (m_dragging && e.pointerId == m_pointerId && interactable) followPointer(e);
}

void Slider::onPointerUp(const PointerEvent& e) {
    if (e.pointerId == m_pointerId) m_dragging = false;
}

// The parent is preferred because the parts' anchors are fractions of its rectangle, so the
// handle's anchor lands where the pointer was measured. A part without a parent UIRect is passed
// over.
UIRect* Slider::track() const {
    for (const Ref<UIRect>* part : {&handleRect, &fillRect})
        if (UIRect* r = part->get())
            if (SceneObject* parent = r->sceneObject().parentObject())
                if (UIRect* area = parent->getComponent<UIRect>()) return area;
    return getComponent<UIRect>();
}

void Slider::followPointer(const PointerEvent& e) {
    UIRect* area = track();
    if (!area) return;
    const ScreenRect r = area->screenRect();
    const int axis = axisOf(direction);
    // The negated test turns away a NaN size as well as an empty one.
    if (!(r.size[axis] > 0.0f)) return;
    float t = std::clamp((e.position[axis] - r.min[axis]) / r.size[axis], 0.0f, 1.0f);
    // For RightToLeft on a track starting at x 100 and 200 wide, a pointer at 150 gives 0.25, then
    // 0.75.
    if (reversed(direction)) t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::updateVisuals() {
    const int axis = axisOf(direction);
    const float t = normalizedValue();
    // The value's place measured from the left or bottom edge. Reversed, a fraction of 0.25 sits
    // at 0.75 and the fill spans 0.75..1; anchors on the other axis are left alone.
    const float at = reversed(direction) ? 1.0f - t : t;
    if (UIRect* fill = fillRect.get()) {
        Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
        lo[axis] = reversed(direction) ? at : 0.0f;
        hi[axis] = reversed(direction) ? 1.0f : at;
        if (lo != fill->anchorMin() || hi != fill->anchorMax()) fill->setAnchors(lo, hi);
    }
    if (UIRect* handle = handleRect.get()) {
        Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[axis] = hi[axis] = at;
        if (lo != handle->anchorMin() || hi != handle->anchorMax()) handle->setAnchors(lo, hi);
    }
}

GLOAM_COMPONENT_BEGIN(Slider)
    t.check(&Slider::checkFields);
t.field("interactable", &Slider::interactable);
t.field("direction", &Slider::direction);
t.field("minValue", &Slider::minValue);
t.field("maxValue", &Slider::maxValue);
t.field("wholeNumbers", &Slider::wholeNumbers);
t.field("value", &Slider::m_value);
t.field("fillRect", &Slider::fillRect);
t.field("handleRect", &Slider::handleRect);
t.field("onValueChanged", &Slider::onValueChanged);
t.op("SetValue", &Slider::SetValue);
GLOAM_COMPONENT_END

}  // namespace gloam
