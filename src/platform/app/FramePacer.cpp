#include "platform/app/FramePacer.h"

#include <thread>

namespace gloam {

FramePacer::FramePacer(int framesPerSecond, NowFn now, SleepFn sleepUntil)
    : m_now(now ? std::move(now) : NowFn([] { return Clock::now(); })),
      m_sleepUntil(sleepUntil ? std::move(sleepUntil) : SleepFn([](Clock::time_point t) { std::this_thread::sleep_until(t); })) {
    if (framesPerSecond > 0)
        m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
}

void FramePacer::wait() {
    if (m_period.count() == 0) return;
    const Clock::time_point now = m_now();
    const Clock::time_point deadline = m_frameStart + m_period;
    // A frame that ends within an eighth of its share of the deadline goes on at once: a
    // window with vertical sync already waits for the screen, and sleeping out a sliver
    // would let a slightly faster screen's refreshes drift past the schedule until one is
    // missed.
    if (m_started && now < deadline - m_period / 8) {
        m_sleepUntil(deadline);
        m_frameStart = deadline;
    } else {
        // The first frame, or one that used up its share: the next starts now.
        m_frameStart = now;
        m_started = true;
    }
}

}  // namespace gloam
