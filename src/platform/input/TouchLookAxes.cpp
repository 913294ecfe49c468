/*
 * Follows one finger at a time and turns its movement since the last tick into values for two
 * named axes. Each tick first serves or drops the current finger, then looks for a new one if none
 * is held.
 */
#include "platform/input/TouchLookAxes.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/UIEventSystem.h"

#include <cmath>

namespace gloam {
namespace {

const Touch* findTouch(const Input& input, int fingerId) {
    for (const Touch& t : input.touches())
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

}  // namespace

void TouchLookAxes::update() {
    const Input& input = runtime().input();
    if (m_fingerId >= 0) {
        const Touch* t = findTouch(input, m_fingerId);
        if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
            // Clears the axes so that the finger's last movement does not stay in them.
            write(Vec2(0.0f));
            m_fingerId = -1;
        } else {
            write(t->position - m_lastPosition);
            m_lastPosition = t->position;
        }
    }
    // Not `else`: a finger may lift and another go down in the same frame.
    if (m_fingerId < 0) {
        UIEventSystem* ui = UIEventSystem::of(scene());
        for (const Touch& t : input.touches()) {
            // Only a fresh touch counts, so a finger already resting on the screen does not take
            // over, nor does one that began on the interface and slid off.
            if (t.phase != TouchPhase::Began) continue;
            if (ui && ui->isPointerOverUI(t.fingerId)) continue;
            m_fingerId = t.fingerId;
            // No movement is written yet; the next tick measures from here. Going from x = 100 to
            // 130 at a scale of 0.1 then writes 3.
            m_lastPosition = t.position;
            break;
        }
    }
}

void TouchLookAxes::onDisable() {
    if (m_fingerId >= 0) write(Vec2(0.0f));
    m_fingerId = -1;
}

void TouchLookAxes::write(Vec2 pixels) {
    float scale = axisPerPixel;
    if (!std::isfinite(scale)) {
        if (!m_reportedBadScale)
            log::warn("input", "TouchLookAxes on '{}': axisPerPixel {} is not a number; the finger does not look",
                      sceneObject().path(), axisPerPixel);
        m_reportedBadScale = true;
        // The axes are still written, as 0, so a bad scale cannot put NaN into them.
        scale = 0;
    }
    Input& input = runtime().input();
    if (!horizontalAxisName.empty()) input.setAxis(horizontalAxisName, pixels.x * scale);
    if (!verticalAxisName.empty()) input.setAxis(verticalAxisName, pixels.y * scale);
}

GLOAM_COMPONENT_BEGIN(TouchLookAxes)
    t.field("horizontalAxisName", &TouchLookAxes::horizontalAxisName);
    t.field("verticalAxisName", &TouchLookAxes::verticalAxisName);
    t.field("axisPerPixel", &TouchLookAxes::axisPerPixel);
    t.state("m_fingerId", &TouchLookAxes::m_fingerId);
GLOAM_COMPONENT_END

}  // namespace gloam
