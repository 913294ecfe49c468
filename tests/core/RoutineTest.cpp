/*
 * Checks when routines started on a component run, wait, resume and end. Each test builds a
 * Runtime, a scene and an object with a Waiter, starts one of the Waiter's coroutines, and
 * advances fixed frames of 1/60 second. The coroutines push words into the Waiter's steps, and the
 * tests read progress from that list or from the scene's count of active routines.
 */
#include "Recorder.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace gloam::test {
namespace {

constexpr float kStep = 1.0f / 60;

class RoutineTest : public ::testing::Test {
protected:
    // Each member below is initialised from the ones above it, so their order matters.
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("routines");
    SceneObject& object = scene.createObject("W");
    Waiter& waiter = *object.addComponent<Waiter>();

    // Returns how many frames it took for the word to appear, counting from 1, or -1 if the limit
    // passes first. The list is read only after a step, so a word already there also gives 1.
    int framesUntil(const std::string& step, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            runtime.step(kStep);
            if (std::find(waiter.steps.begin(), waiter.steps.end(), step) != waiter.steps.end()) return i;
        }
        return -1;
    }
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitAndResumesAfterScaledSeconds) {
    waiter.startRoutine(waiter.WaitSeconds(1.0f));
    EXPECT_EQ(waiter.steps, std::vector<std::string>{"begin"});
    EXPECT_EQ(framesUntil("after-wait"), 60);
}

TEST_F(RoutineTest, PauseHoldsTheWaitForItsLength) {
    waiter.startRoutine(waiter.WaitSeconds(1.0f));
    for (int i = 0; i < 30; ++i) runtime.step(kStep);
    runtime.setTimeScale(0);
    // The first 30 frames used up half of the second and these 120 use none, which leaves 30
    // frames after the pause.
    for (int i = 0; i < 120; ++i) runtime.step(kStep);
    EXPECT_EQ(waiter.steps.size(), 1u) << "nothing counts while the time scale is 0";
    runtime.setTimeScale(1);
    EXPECT_EQ(framesUntil("after-wait"), 30);
}

TEST_F(RoutineTest, NextFrameCountsWholeFramesEvenWhilePaused) {
    runtime.setTimeScale(0);
    waiter.startRoutine(waiter.FrameByFrame(3));
    EXPECT_EQ(waiter.steps, std::vector<std::string>{"frame0"});
    // "frame0" comes from the start itself; the three steps then give "frame1", "frame2" and
    // "done".
    EXPECT_EQ(framesUntil("done"), 3);
}

TEST_F(RoutineTest, UntilWaitsForThePredicate) {
    waiter.startRoutine(waiter.UntilFlag());
    for (int i = 0; i < 5; ++i) runtime.step(kStep);
    EXPECT_TRUE(waiter.steps.empty());
    waiter.flag = true;
    runtime.step(kStep);
    EXPECT_EQ(waiter.steps, std::vector<std::string>{"flag"});
}

TEST_F(RoutineTest, StopOneStopAllAndDeactivationEndRoutines) {
    RoutineId a = waiter.startRoutine(waiter.WaitSeconds(0.5f));
    waiter.startRoutine(waiter.FrameByFrame(100));
    waiter.stopRoutine(a);
    runtime.step(kStep);
    // The stopped wait is gone and the 100-frame routine remains, so stopping by id leaves the
    // others running.
    EXPECT_EQ(scene.routines().activeCount(), 1u);
    waiter.stopAllRoutines();
    EXPECT_EQ(scene.routines().activeCount(), 0u);

    waiter.startRoutine(waiter.FrameByFrame(100));
    object.setActive(false);
    EXPECT_EQ(scene.routines().activeCount(), 0u) << "deactivating the object ends its routines";
    // An id of 0 means that no routine was started.
    EXPECT_EQ(waiter.startRoutine(waiter.FrameByFrame(1)), 0u) << "refused on an inactive object";
    object.setActive(true);
    waiter.startRoutine(waiter.FrameByFrame(100));
    scene.destroy(object);
    runtime.step(kStep);
    EXPECT_EQ(scene.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, AnEmptyReferenceEndsTheRoutineAtThatStepWithOneLogLine) {
    SceneObject& target = scene.createObject("T");
    waiter.target = &target;
    waiter.startRoutine(waiter.UsesTarget());
    scene.destroy(target);
    log::clearRecent();
    runtime.step(kStep);  // the destroy happens at the end of this frame, after the routine pass
    runtime.step(kStep);
    // The routine resumes on the second step, where using the emptied reference throws; "after" is
    // never pushed.
    EXPECT_EQ(waiter.steps, std::vector<std::string>{"before"});
    auto lines = log::recent();
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("'target'") != std::string::npos; }),
              1);
    EXPECT_EQ(scene.routines().activeCount(), 0u);
}

// Starts its routines from its own frame tick, as game components do.
class TickStarter : public Waiter {
    GLOAM_COMPONENT(TickStarter)
public:
    int startOnFrame = 2;
    int frame = 0;
    // 0 stands for "not yet"; the test asserts on it, so that a routine that never started can't
    // pass as a match.
    uint64_t startedAt = 0;
    uint64_t resumedAt = 0;
    void update() override {
        // Equality rather than "at least" makes the routine start once, not again on each later
        // update.
        if (++frame == startOnFrame) {
            startedAt = runtime().time().frameCount;
            startRoutine(Resume());
        }
    }
    Routine Resume() {
        co_await nextFrame();
        resumedAt = runtime().time().frameCount;
    }
};

GLOAM_COMPONENT_BEGIN(TickStarter)
GLOAM_COMPONENT_END

TEST_F(RoutineTest, ARoutineStartedInAFrameTickResumesInTheNextFrame) {
    auto* starter = scene.createObject("S").addComponent<TickStarter>();
    for (int i = 0; i < 4; ++i) runtime.step(kStep);
    ASSERT_NE(starter->startedAt, 0u);
    // The frame that started the routine must not also resume it, which would make both numbers
    // equal.
    EXPECT_EQ(starter->resumedAt, starter->startedAt + 1);
}

TEST_F(RoutineTest, SteadyStateStartingAndResumingReusesPooledFrames) {
    for (int i = 0; i < 10; ++i) {
        waiter.startRoutine(waiter.FrameByFrame(2));
        runtime.step(kStep);
        runtime.step(kStep);
        runtime.step(kStep);
    }
    // The rounds above let the pool fill. Each runs its routine to the end, since FrameByFrame(2)
    // is done after two steps, so from here on the frames it needs must come from the pool.
    RoutinePoolStats before = routinePoolStats();
    for (int i = 0; i < 10; ++i) {
        waiter.startRoutine(waiter.FrameByFrame(2));
        for (int f = 0; f < 3; ++f) runtime.step(kStep);
    }
    EXPECT_EQ(routinePoolStats().allocatedFromSystem, before.allocatedFromSystem);
}

}  // namespace
}  // namespace gloam::test
