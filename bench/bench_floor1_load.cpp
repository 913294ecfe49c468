// Loading Floor1 as a fresh process does: the scene file read and built, its objects
// woken, physics and navigation set up. Each iteration starts a new run time (outside the
// timing), so no asset of an earlier load is reused. `nav_cache:0` runs without a data
// folder, so the navigation mesh is baked every time; `nav_cache:1` keeps a data folder
// whose cache a first load filled, as every start after the first finds it. Also the time
// to generate every built-in texture, which a windowed run spends on its first frame.

#include "CountingAllocator.h"

#include "platform/core/Runtime.h"
#include "platform/render/Texture.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace gloam::bench {
namespace {

std::string freshDataDir() {
    const auto dir = std::filesystem::temp_directory_path() / ("gloam_bench_load_" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

void BM_LoadFloor1(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    const std::string dataDir = cached ? freshDataDir() : std::string();
    if (cached) {
        Runtime first({dataDir, 1});
        if (!first.scenes().loadNow("Floor1")) {
            state.SkipWithError("Floor1 did not load");
            return;
        }
    }
    double totalMs = 0;
    uint64_t loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<Runtime>(RuntimeOptions{dataDir, 1});
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const bool ok = runtime->scenes().loadNow("Floor1");
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ++loads;
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("Floor1 did not load");
            break;
        }
    }
    state.counters["load_ms"] = loads ? totalMs / static_cast<double>(loads) : 0.0;
    if (cached) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}
BENCHMARK(BM_LoadFloor1)->Arg(0)->Arg(1)->ArgName("nav_cache")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateBuiltinTextures(benchmark::State& state) {
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto assets = std::make_unique<AssetStore>();
        state.ResumeTiming();
        for (const std::string& name : Texture::builtinNames())
            if (Texture* t = assets->find<Texture>(name)) bytes += t->pixels().size();
        state.PauseTiming();
        assets.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["textures"] = static_cast<double>(Texture::builtinNames().size());
}
BENCHMARK(BM_GenerateBuiltinTextures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
