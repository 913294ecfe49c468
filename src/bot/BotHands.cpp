/*
 * Turns the bot's wishes into input axes and touches, a frame at a time. Looking is a feedback
 * loop: each call compares the angle now with the one before, corrects its estimate of the gain,
 * and sets the next axis from that. Taps and drags are queued as touches, and feed() plays one
 * touch a call until busy() turns false.
 */
#include "bot/BotHands.h"

#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr float kMaxTurnPerFrame = 6.0f;  // degrees; a quick but human flick
constexpr int kDragSteps = 8;

float wrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

}  // namespace

float BotHands::Steer::axis(float angleNow, float angleLeft) {
    // What the last frame's axis did to the angle tells the gain (and its sign).
    if (measured && std::abs(lastAxis) > 1e-3f) {
        // Wrapped, so a turn from 359 to 2 degrees counts as 3 and not as -357.
        const float moved = wrapDegrees(angleNow - lastAngle);
        const float g = moved / lastAxis;
        // A frame without movement teaches nothing. Otherwise old and new are averaged: gain 0.5,
        // axis 10 and 8 degrees moved give 0.65.
        if (std::abs(moved) > 1e-3f && std::isfinite(g)) gain = gain * 0.5f + g * 0.5f;
    }
    // Keeps the division below away from zero without losing the learned sign.
    if (std::abs(gain) < 1e-3f) gain = gain < 0 ? -0.5f : 0.5f;
    // Half the rest each frame slows the turn near its goal: 30 degrees left is cut to 6, which at
    // gain 0.5 is axis 12.
    const float want = std::clamp(angleLeft * 0.5f, -kMaxTurnPerFrame, kMaxTurnPerFrame);
    lastAxis = std::abs(angleLeft) < 0.3f ? 0.0f : std::clamp(want / gain, -20.0f, 20.0f);
    lastAngle = angleNow;
    measured = true;
    return lastAxis;
}

void BotHands::look(Input& input, float yaw, float pitch, float turnLeft, float tiltLeft) {
    input.setAxis("Mouse X", m_yaw.axis(yaw, wrapDegrees(turnLeft)));
    input.setAxis("Mouse Y", m_pitch.axis(pitch, tiltLeft));
}

void BotHands::stopLooking(Input& input) {
    // Zeroed so that the next look does not credit this axis with turns made in between; the gain
    // is kept.
    m_yaw.lastAxis = m_pitch.lastAxis = 0;
    input.setAxis("Mouse X", 0);
    input.setAxis("Mouse Y", 0);
}

void BotHands::walk(Input& input, float forward, float sideways) {
    input.setAxis("Vertical", forward);
    input.setAxis("Horizontal", sideways);
}

void BotHands::tap(Vec2 point) {
    m_gesture = {{0, point}, {2, point}};
    m_step = 0;
}

void BotHands::drag(Vec2 from, Vec2 to) {
    m_gesture.clear();
    m_gesture.push_back({0, from});
    for (int i = 1; i <= kDragSteps; ++i) m_gesture.push_back({1, from + (to - from) * (float(i) / kDragSteps)});
    m_gesture.push_back({2, to});
    m_step = 0;
}

void BotHands::feed(Input& input) {
    if (!busy()) return;
    const Touch& t = m_gesture[m_step++];
    input.useMode(InputMode::Touch);
    if (t.phase == 0) input.touchDown(0, t.point);
    else if (t.phase == 1) input.touchMove(0, t.point);
    else input.touchUp(0, t.point);
}

}  // namespace gloam
