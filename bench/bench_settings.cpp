// Reads of the settings store where the frame makes them: the monster's return to patrol,
// which reads "Level1Power" on every tick it sees the player, and a bare read of that key.
// The store sits in a settings file of a data folder of its own, as in a game.

#include "CountingAllocator.h"

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "game/Prefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gloam::bench {
namespace {

// A data folder under the temporary folder, removed again at the end.
class DataDir {
public:
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~DataDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

void BM_Level1PowerRead(benchmark::State& state) {
    log::setQuiet(true);
    DataDir dir;
    Runtime runtime({dir.path(), 1});
    SettingsStore& store = runtime.settings();
    store.setInt(kLevel1Power, 2);
    AllocationScope allocations;
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(kLevel1Power, 0));
    state.counters["allocs/read"] =
        benchmark::Counter(static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Level1PowerRead)->Unit(benchmark::kNanosecond);

// One monster of Floor1 out on patrol; ResetPatrol as a tick with the player in sight calls it.
void BM_ResetPatrol(benchmark::State& state) {
    log::setQuiet(true);
    DataDir dir;
    Runtime runtime({dir.path(), 1});
    runtime.settings().setInt(kLevel1Power, 2);
    if (!runtime.scenes().loadNow("Floor1")) {
        state.SkipWithError("Floor1 did not load");
        return;
    }
    runtime.step(1.0f / 60);
    runtime.scene()->findFirst<GameControll>()->SkipCutscene();
    for (int i = 0; i < 120; ++i) runtime.step(1.0f / 60);
    Enemy* enemy = runtime.scene()->findFirst<Enemy>();
    if (!enemy) {
        state.SkipWithError("no monster out");
        return;
    }
    AllocationScope allocations;
    for (auto _ : state) enemy->ResetPatrol();
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResetPatrol)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
