#pragma once
// The bot's hands on the input model: the move axes a stick or the keys would set, the look
// axes a finger on the screen or the mouse would set, taps and drags of finger 0. Turning
// is steered by what the camera did with the last frame's look input, so the bot needs to
// know neither the look sensitivity nor the sign conventions.

#include "platform/core/Types.h"

#include <vector>

namespace gloam {

class Input;

class BotHands {
public:
    // Angles in degrees: the turn (to the right positive) and the tilt (up positive) still
    // to make, and what the camera's yaw and pitch are now.
    void look(Input& input, float yaw, float pitch, float turnLeft, float tiltLeft);
    void stopLooking(Input& input);
    void walk(Input& input, float forward, float sideways);
    void tap(Vec2 point);
    // Finger down at `from`, moved to `to` in steps, lifted there.
    void drag(Vec2 from, Vec2 to);
    bool busy() const { return m_step < m_gesture.size(); }
    // Plays the gesture's part of this frame into the model.
    void feed(Input& input);

private:
    struct Steer {
        float gain = 0.5f;  // degrees a frame per unit of axis, learned as the bot turns
        float lastAxis = 0;
        float lastAngle = 0;
        bool measured = false;
        float axis(float angleNow, float angleLeft);
    };
    struct Touch {
        int phase = 0;  // 0 down, 1 move, 2 up
        Vec2 point{0.0f};
    };
    Steer m_yaw, m_pitch;
    std::vector<Touch> m_gesture;
    size_t m_step = 0;
};

}  // namespace gloam
