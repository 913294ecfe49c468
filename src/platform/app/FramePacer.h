#pragma once
// Holds a window's frames to at most a number a second by sleeping out what is left of
// each frame's share of the second, so that a window without vertical sync (or with a
// faster screen) does not spin a core drawing frames nobody sees. A frame that runs long
// is not made up for: the schedule starts again from it, so a slow stretch is never
// followed by a burst. Neither is one that ends just short of its share (a window whose
// swap waits for the screen's refresh), so that the cap never makes it miss a refresh.

#include <chrono>
#include <functional>

namespace gloam {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using NowFn = std::function<Clock::time_point()>;
    using SleepFn = std::function<void(Clock::time_point)>;

    // 0 frames a second: no cap, wait() returns at once. The clock and the sleep are the
    // system's unless a test gives its own.
    explicit FramePacer(int framesPerSecond, NowFn now = {}, SleepFn sleepUntil = {});

    // Called once a frame, after it is shown.
    void wait();

    Clock::duration period() const { return m_period; }

private:
    Clock::duration m_period{0};
    Clock::time_point m_frameStart{};  // when the frame now running was let start
    bool m_started = false;
    NowFn m_now;
    SleepFn m_sleepUntil;
};

}  // namespace gloam
