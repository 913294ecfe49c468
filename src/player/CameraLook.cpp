/*
 * Turns one frame's finger movement into pitch on this object and yaw on PlayerBody. Each update
 * scales LockAxis by Sensivity and the look factor, rejects a step that is not finite, applies the
 * turn and then reads the slider for the next frame.
 */
#include "player/CameraLook.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/scene/FieldCodecs.h"
#include "player/LookScale.h"

#include <algorithm>
#include <cmath>

namespace gloam {

void CameraLook::update() {
    const float scale = lookScale(runtime().time());
    const float xMove = LockAxis.x * Sensivity * scale;
    const float yMove = LockAxis.y * Sensivity * scale;
    if (!std::isfinite(xMove) || !std::isfinite(yMove)) {
        // Logged once per run of bad frames; a good step arms the warning again.
        if (!m_reportedBadStep)
            log::warn("player", "CameraLook on '{}': look step ({}, {}) is not a number (Sensivity {}); no look this frame",
                      sceneObject().path(), xMove, yMove, Sensivity);
        m_reportedBadStep = true;
        // The slider still sets the sensitivity, so a bad value does not outlast this frame.
        Sensivity = m_slider->value();
        return;
    }
    m_reportedBadStep = false;
    // std::clamp passes a NaN through, so without this reset the pitch would stay broken.
    if (!std::isfinite(XRotation)) {
        log::warn("player", "CameraLook on '{}': pitch {} is not a number; it starts again from 0", sceneObject().path(),
                  XRotation);
        XRotation = 0;
    }
    XMove = xMove;
    YMove = yMove;
    // Movement toward positive y lowers the pitch angle. At Sensivity 40 and time scale 1, 6
    // pixels give 6 * 40 / 60 = 4 degrees.
    XRotation = std::clamp(XRotation - YMove, -90.0f, 90.0f);
    transform().setLocalEulerAngles(Vec3(XRotation, 0.0f, 0.0f));
    Transform& body = *PlayerBody;
    // Multiplied on the right, so the yaw is about the body's own up axis.
    body.setLocalRotation(body.localRotation() * glm::angleAxis(glm::radians(XMove), Vec3(0, 1, 0)));
    // Read after the turn: a change of the slider counts from the next frame.
    Sensivity = m_slider->value();
}

GLOAM_COMPONENT_BEGIN(CameraLook)
    t.field("XMove", &CameraLook::XMove);
    t.field("YMove", &CameraLook::YMove);
    t.field("XRotation", &CameraLook::XRotation);
    t.field("PlayerBody", &CameraLook::PlayerBody);
    t.field("LockAxis", &CameraLook::LockAxis);
    t.field("Sensivity", &CameraLook::Sensivity);
    t.field("m_slider", &CameraLook::m_slider);
GLOAM_COMPONENT_END

}  // namespace gloam
