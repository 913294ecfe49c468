/*
 * Turns mouse motion into a smoothed view rotation. The start method records the initial
 * orientations; each update smooths the motion, adds it to a running total and rebuilds the
 * rotations from those orientations and that total. Rotations set by other code on this object or
 * on characterBody are therefore overwritten at the next update that is not rejected.
 */
#include "player/MouseLook.h"

#include "platform/app/DeviceMapping.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// Euler degrees (pitch x, yaw y) to a rotation, in the transforms' order (z, then x, then y).
Quat fromEuler(Vec2 degrees) {
    return glm::angleAxis(glm::radians(degrees.y), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(degrees.x), Vec3(1, 0, 0));
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

Ref<MouseLook> MouseLook::instance;

void MouseLook::start() {
    instance = this;
    const Vec3 own = transform().localEulerAngles();
    // Replaces the value the field held before; only pitch and yaw are kept, so a starting roll is
    // dropped.
    targetDirection = Vec2(own.x, own.y);
    if (SceneObject* body = characterBody.get()) {
        const Vec3 e = body->transform().localEulerAngles();
        targetCharacterDirection = Vec2(e.x, e.y);
    }
    if (lockCursor) LockCursor();
}

void MouseLook::update() {
    const Quat targetOrientation = fromEuler(targetDirection);
    const Quat targetCharacterOrientation = fromEuler(targetCharacterDirection);

    // The raw mouse axes: the motion of this frame at the desktop's axis units per pixel.
    const Vec2 raw = runtime().input().mouseDelta() * DeviceMapping::kMouseAxisPerPixel;
    // With sensitivity 2 and smoothing 3, a motion of 1 becomes 6. The mix below takes a third of
    // it, 2, in the first frame and the rest over later frames, nearing 6 in all. More smoothing
    // thus also means a larger total turn.
    const Vec2 delta = raw * (sensitivity * smoothing);
    // Tested before the running values change: a NaN mixed into _smoothMouse or added to
    // _mouseAbsolute would never leave them.
    if (!finite(delta) || !finite(smoothing) || !finite(targetDirection) || !finite(targetCharacterDirection)) {
        if (!m_reportedBadInput)
            log::warn("player", "MouseLook on '{}': sensitivity, smoothing or a direction is not a number; no look this frame",
                      sceneObject().path());
        m_reportedBadInput = true;
        return;
    }
    m_reportedBadInput = false;
    mouseDelta = delta;

    // The weight is clamped to 0..1, so smoothing values between 0 and 1 pass the whole delta on
    // at once.
    _smoothMouse.x = glm::mix(_smoothMouse.x, mouseDelta.x, std::clamp(1.0f / smoothing.x, 0.0f, 1.0f));
    _smoothMouse.y = glm::mix(_smoothMouse.y, mouseDelta.y, std::clamp(1.0f / smoothing.y, 0.0f, 1.0f));
    _mouseAbsolute += _smoothMouse;

    // The range is the full width, so 180 allows -90..90. The total itself is limited, so motion
    // past the limit is not stored up and has no backlog to undo.
    if (clampInDegrees.x < 360.0f)
        _mouseAbsolute.x = std::clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
    if (clampInDegrees.y < 360.0f)
        _mouseAbsolute.y = std::clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

    // The axis is the right-hand direction of the starting orientation, so the pitch goes on the
    // left of the product. The minus makes a positive y total a negative pitch.
    const Quat pitch = glm::angleAxis(glm::radians(-_mouseAbsolute.y), targetOrientation * Vec3(1, 0, 0));
    transform().setLocalRotation(pitch * targetOrientation);

    const Quat yawAboutUp = glm::angleAxis(glm::radians(_mouseAbsolute.x), Vec3(0, 1, 0));
    if (SceneObject* body = characterBody.get()) {
        body->transform().setLocalRotation(yawAboutUp * targetCharacterOrientation);
    } else {
        // Without a body this object yaws as well. World up is brought into its local space after
        // the pitch was set above; read earlier, the axis would belong to the previous rotation.
        const Vec3 localUp = transform().inverseTransformDirection(Vec3(0, 1, 0));
        transform().setLocalRotation(transform().localRotation() *
                                     glm::angleAxis(glm::radians(_mouseAbsolute.x), glm::normalize(localUp)));
    }
}

void MouseLook::LockCursor() { runtime().input().setCursorLocked(true); }

GLOAM_COMPONENT_BEGIN(MouseLook)
    t.field("clampInDegrees", &MouseLook::clampInDegrees);
    t.field("lockCursor", &MouseLook::lockCursor);
    t.field("sensitivity", &MouseLook::sensitivity);
    t.field("smoothing", &MouseLook::smoothing);
    t.field("characterBody", &MouseLook::characterBody);
    t.field("targetDirection", &MouseLook::targetDirection);
    t.field("targetCharacterDirection", &MouseLook::targetCharacterDirection);
    t.state("_mouseAbsolute", &MouseLook::_mouseAbsolute);
    t.state("_smoothMouse", &MouseLook::_smoothMouse);
    t.state("mouseDelta", &MouseLook::mouseDelta);
    t.state("scoped", &MouseLook::scoped);
    t.op("LockCursor", &MouseLook::LockCursor);
GLOAM_COMPONENT_END

}  // namespace gloam
