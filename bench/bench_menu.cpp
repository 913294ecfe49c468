// One frame of the main menu with its presentation running: pictures in flight, the
// flickering lamp with its buzz, the music, the interface; and the heap allocations a
// steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

namespace gloam::bench {

static void BM_MainMenuFrame(benchmark::State& state) {
    Runtime runtime;
    if (!runtime.scenes().loadNow("MainMenu")) {
        state.SkipWithError("MainMenu did not load");
        return;
    }
    // Past the splash and the lamps, through several flights, pauses and flickers, so that
    // every pool and capacity has been used once.
    for (int i = 0; i < 60 * 40; ++i) runtime.step(1.0f / 60);

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations.count()) / static_cast<double>(frames ? frames : 1));
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
