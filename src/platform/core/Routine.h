#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Door::OpenSlowly() {
//       co_await wait(1.5f);        // scaled game seconds; a paused game holds it
//       co_await nextFrame();       // one whole frame, whatever the time scale
//       co_await until([this] { return m_ready; });
//   }
//
// A routine runs at once up to its first wait when started, then resumes after the frame
// ticks of the frames in which its wait is over. Coroutine frames come from a size-class
// pool, so starting and resuming routines in steady state allocates nothing.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gloam {

class Component;
class RoutineScheduler;
using RoutineId = uint32_t;

class Routine {
public:
    enum class Wait : uint8_t { None, Seconds, Frames, Until };

    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);

        RoutineScheduler* scheduler = nullptr;
        Component* owner = nullptr;
        Wait wait = Wait::None;
        uint64_t suspendedFrame = 0;
        uint64_t resumeFrame = 0;
        double resumeAt = 0;
        bool (*predicate)(void*) = nullptr;
        void* predicateState = nullptr;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    Handle release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
void suspendForSeconds(Routine::promise_type& p, float seconds);
void suspendForFrames(Routine::promise_type& p, int frames);
}  // namespace detail

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendForSeconds(h.promise(), seconds); }
    void await_resume() const noexcept {}
};

struct WaitFrames {
    int frames;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendForFrames(h.promise(), frames); }
    void await_resume() const noexcept {}
};

template <class Pred>
struct WaitUntil {
    Pred pred;
    bool await_ready() { return pred(); }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        detail::suspendForFrames(p, 1);
        p.wait = Routine::Wait::Until;
        p.predicate = [](void* self) { return static_cast<WaitUntil*>(self)->pred(); };
        p.predicateState = this;
    }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time (at least until the next frame).
inline WaitSeconds wait(float seconds) { return {seconds}; }
// Waits one whole frame (or several), not scaled by the game time scale.
inline WaitFrames nextFrame(int frames = 1) { return {frames}; }
// Waits until the predicate holds, checked once per frame after the frame ticks.
template <class Pred>
WaitUntil<Pred> until(Pred pred) {
    return {std::move(pred)};
}

// Runs the routines of one scene.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    void stopEverything();
    bool isRunning(RoutineId id) const;

    // Resumes every routine whose wait is over at this scaled time and frame.
    void resumeDue(double scaledTime, uint64_t frame);

    double now() const { return m_scaledTime; }
    uint64_t frame() const { return m_frame; }
    size_t activeCount() const;
    void setClock(double scaledTime, uint64_t frame) {
        m_scaledTime = scaledTime;
        m_frame = frame;
    }

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        RoutineId id;
        bool stopped;
    };
    bool resumeOne(size_t index);
    bool checkPredicate(size_t index);
    void finish(size_t index);
    void compact();

    std::vector<Entry> m_entries;
    RoutineId m_nextId = 1;
    double m_scaledTime = 0;
    uint64_t m_frame = 0;
    long m_runningIndex = -1;
    int m_passDepth = 0;
};

// Frame pool statistics, for tests and benchmarks.
struct RoutinePoolStats {
    size_t allocatedFromSystem;
    size_t reused;
};
RoutinePoolStats routinePoolStats();

}  // namespace gloam
