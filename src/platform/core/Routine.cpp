/*
 * Drives component-owned coroutines from their first step to their destruction and recycles their
 * frames. An awaiter records its wait in the promise, and resumeDue compares that with the clock
 * and resumes what is due. The scheduler owns each handle once start has taken it. Ended entries
 * keep their place with a null handle while a pass is under way, because callers up the stack
 * still hold indexes into the list; compact drops them when the outermost pass is over.
 */
#include "platform/core/Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <new>

namespace gloam {
namespace {

// Coroutine frames are recycled through per-size-class free lists.
constexpr size_t kClassCount = 8;  // 64 .. 8192 bytes
constexpr size_t kMinClass = 64;

// The link is written into the freed frame's own memory, so the free lists need no storage beyond
// their heads.
struct FreeNode {
    FreeNode* next;
};

struct FramePool {
    FreeNode* heads[kClassCount] = {};
    size_t fromSystem = 0;
    size_t reused = 0;
};

FramePool& pool() {
    static FramePool p;
    return p;
}

// Picks the smallest class that fits, doubling from 64: 64 bytes gives class 0, 200 gives class 2
// (256 bytes), and 8193 gives -1, which sends the frame past the pool.
int sizeClass(size_t size) {
    size_t cls = kMinClass;
    for (int i = 0; i < static_cast<int>(kClassCount); ++i, cls <<= 1)
        if (size <= cls) return i;
    return -1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    int cls = sizeClass(size);
    if (cls < 0) return ::operator new(size);
    FramePool& p = pool();
    if (FreeNode* n = p.heads[cls]) {
        p.heads[cls] = n->next;
        ++p.reused;
        return n;
    }
    ++p.fromSystem;
    // Allocates the whole class size, not the requested one, because the block may later be reused
    // for any frame of this class.
    return ::operator new(kMinClass << cls);
}

// The size must lead to the same class as in operator new, or the block would land in a list of
// the wrong size. Pooled blocks go back to their list, not to the system.
void Routine::promise_type::operator delete(void* ptr, std::size_t size) {
    int cls = sizeClass(size);
    if (cls < 0) {
        ::operator delete(ptr);
        return;
    }
    auto* n = static_cast<FreeNode*>(ptr);
    n->next = pool().heads[cls];
    pool().heads[cls] = n;
}

RoutinePoolStats routinePoolStats() { return {pool().fromSystem, pool().reused}; }

// Rethrows the current exception to sort it by type, with MissingReference ahead of its base
// std::exception. Returning normally takes the coroutine to its final suspend point, so resumeOne
// finds it done and destroys it.
void Routine::promise_type::unhandled_exception() {
    const char* type = owner ? owner->typeName() : "?";
    std::string objectName = owner ? owner->sceneObject().name() : std::string("?");
    try {
        throw;
    } catch (const MissingReference& e) {
        log::error("routine", "{} on '{}': reference '{}' ({}) is empty; the routine stops here", type,
                   objectName, e.field(), e.targetType());
    } catch (const std::exception& e) {
        log::error("routine", "{} on '{}': {}; the routine stops here", type, objectName, e.what());
    } catch (...) {
        log::error("routine", "{} on '{}': unknown error; the routine stops here", type, objectName);
    }
}

namespace detail {

void suspendForSeconds(Routine::promise_type& p, float seconds) {
    p.wait = Routine::Wait::Seconds;
    p.suspendedFrame = p.scheduler ? p.scheduler->frame() : 0;
    double now = p.scheduler ? p.scheduler->now() : 0.0;
    // NaN or negative waits count as zero: the routine goes on next frame.
    p.resumeAt = now + (seconds > 0 ? static_cast<double>(seconds) : 0.0);
}

void suspendForFrames(Routine::promise_type& p, int frames) {
    p.wait = Routine::Wait::Frames;
    p.suspendedFrame = p.scheduler ? p.scheduler->frame() : 0;
    // Suspended in frame 10, a count of 1 resumes in frame 11; 0 and negative counts are treated
    // as 1.
    p.resumeFrame = p.suspendedFrame + static_cast<uint64_t>(frames < 1 ? 1 : frames);
}

}  // namespace detail

RoutineScheduler::RoutineScheduler() { m_entries.reserve(256); }

RoutineScheduler::~RoutineScheduler() { stopEverything(); }

// Runs the first step before returning. The result is 0 when the routine was empty or ended within
// that step, so a nonzero id means it is waiting.
RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    auto& p = h.promise();
    p.scheduler = this;
    p.owner = &owner;
    RoutineId id = m_nextId++;
    // Id 0 stands for no routine, so the counter skips it when it wraps.
    if (m_nextId == 0) m_nextId = 1;
    m_entries.push_back({h, &owner, id, false});
    size_t index = m_entries.size() - 1;
    // Counting the first step as a pass holds off compact, so index stays valid while the routine
    // starts or stops others.
    ++m_passDepth;
    bool alive = resumeOne(index);
    --m_passDepth;
    if (!alive) {
        if (m_passDepth == 0) compact();
        return 0;
    }
    return id;
}

bool RoutineScheduler::resumeOne(size_t index) {
    // Saved because a step may start another routine, which nests a second resumeOne inside this
    // one.
    long previous = m_runningIndex;
    m_runningIndex = static_cast<long>(index);
    // The handle is copied out because the step can append to m_entries and move its storage; the
    // entry is looked up by index again afterwards.
    Routine::Handle h = m_entries[index].handle;
    h.promise().wait = Routine::Wait::None;
    h.resume();
    m_runningIndex = previous;
    if (h.done() || m_entries[index].stopped) {
        finish(index);
        return false;
    }
    return true;
}

void RoutineScheduler::finish(size_t index) {
    Entry& e = m_entries[index];
    if (e.handle) e.handle.destroy();
    e.handle = {};
    e.stopped = true;
}

bool RoutineScheduler::checkPredicate(size_t index) {
    auto& p = m_entries[index].handle.promise();
    if (!p.predicate) return true;
    // This call comes from the scheduler, not from the coroutine body, so what it throws does not
    // pass through unhandled_exception. The catches below report it and finish destroys the
    // suspended frame without resuming it.
    try {
        return p.predicate(p.predicateState);
    } catch (const MissingReference& e) {
        log::error("routine", "{} on '{}': reference '{}' ({}) is empty; the routine stops here",
                   p.owner ? p.owner->typeName() : "?", p.owner ? p.owner->sceneObject().name() : "?", e.field(),
                   e.targetType());
    } catch (const std::exception& e) {
        log::error("routine", "{}: {}; the routine stops here", p.owner ? p.owner->typeName() : "?", e.what());
    }
    finish(index);
    return false;
}

void RoutineScheduler::compact() {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.handle; }),
                    m_entries.end());
}

void RoutineScheduler::stop(RoutineId id) {
    if (id == 0) return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.id != id || !e.handle) continue;
        e.stopped = true;
        // A routine that stops itself is destroyed once its step has returned.
        if (static_cast<long>(i) != m_runningIndex) finish(i);
        return;
    }
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.owner != &owner || !e.handle) continue;
        // The mark alone is enough for the routine now being stepped: resumeOne sees it after the
        // step and finishes the entry.
        e.stopped = true;
        if (static_cast<long>(i) != m_runningIndex) finish(i);
    }
}

void RoutineScheduler::stopEverything() {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i].stopped = true;
        if (static_cast<long>(i) != m_runningIndex) finish(i);
    }
    if (m_passDepth == 0) compact();
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    for (const Entry& e : m_entries)
        if (e.id == id) return e.handle && !e.stopped;
    return false;
}

size_t RoutineScheduler::activeCount() const {
    size_t n = 0;
    for (const Entry& e : m_entries)
        if (e.handle && !e.stopped) ++n;
    return n;
}

void RoutineScheduler::resumeDue(double scaledTime, uint64_t frame) {
    m_scaledTime = scaledTime;
    m_frame = frame;
    ++m_passDepth;
    // Routines started during this pass are appended and wait for a later frame.
    size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (!m_entries[i].handle || m_entries[i].stopped) continue;
        auto& p = m_entries[i].handle.promise();
        // Whatever suspended in this frame waits for a later one, so even wait(0) started from an
        // update takes a frame.
        if (p.suspendedFrame >= frame) continue;
        bool due = false;
        switch (p.wait) {
            // The slack absorbs rounding in the summed frame times, which could otherwise hold a
            // finished wait for one more frame.
            case Routine::Wait::Seconds: due = scaledTime + 1e-7 >= p.resumeAt; break;
            case Routine::Wait::Frames: due = frame >= p.resumeFrame; break;
            case Routine::Wait::Until: due = checkPredicate(i); break;
            case Routine::Wait::None: due = true; break;
        }
        if (due) resumeOne(i);
    }
    --m_passDepth;
    if (m_passDepth == 0) compact();
}

}  // namespace gloam
