// One frame of the main menu with its services at work: the room's master polling its
// socket with a second instance in the room, the house ad and the review prompt on the
// screen; and the heap allocations a steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/EnetRoomService.h"
#include "platform/services/Services.h"

#include <benchmark/benchmark.h>

namespace gloam::bench {

static void BM_MainMenuServicesFrame(benchmark::State& state) {
    Runtime master;
    Runtime second;
    if (!master.scenes().loadNow("MainMenu")) {
        state.SkipWithError("MainMenu did not load");
        return;
    }
    master.step(1.0f / 60);
    second.services().settings().room.port = static_cast<EnetRoomService&>(master.services().room()).boundPort();
    if (!second.scenes().loadNow("MainMenu")) {
        state.SkipWithError("MainMenu did not load");
        return;
    }
    // Past the ad at 6 s and the review prompt at 10 s, both players in the room.
    for (int i = 0; i < 12 * 60; ++i) {
        master.step(1.0f / 60);
        second.step(1.0f / 60);
    }
    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        master.step(1.0f / 60);
        ++frames;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations.count()) / static_cast<double>(frames ? frames : 1));
    state.counters["players"] = master.services().room().playerCount();
}
BENCHMARK(BM_MainMenuServicesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
