// One frame of the level Floor1 in play: the game controller's tick with the player, the
// chosen monsters (one, two or all three groups' worth), physics, navigation, animation and
// the interface; and the heap allocations a steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "game/GameControll.h"
#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

namespace gloam::bench {

static void BM_Floor1Frame(benchmark::State& state) {
    Runtime runtime;
    runtime.settings().setInt(kEnemyMode, static_cast<int>(state.range(0)));
    if (!runtime.scenes().loadNow("Floor1")) {
        state.SkipWithError("Floor1 did not load");
        return;
    }
    GameControll* game = runtime.scene()->findFirst<GameControll>();
    runtime.step(1.0f / 60);
    game->SkipCutscene();
    // Warm up until the monsters are out and patrolling and every pool, path and capacity
    // has been used once. The player waits in the lobby; rare events (a monster arriving,
    // a catch) still count in the average.
    for (int i = 0; i < 600; ++i) runtime.step(1.0f / 60);

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
}
BENCHMARK(BM_Floor1Frame)->Arg(0)->Arg(1)->Arg(2)->ArgName("group")->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
