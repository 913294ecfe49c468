// The power level, Level1: one 1280x720 frame drawn from the turbine hall while its 92 lamps
// and the light system are on (14 s in) and after the power has failed (20 s in), and a frame
// of the game alone (its components, the player, the monster, physics and navigation) from
// 20 s in, with the heap allocations a steady frame makes (the target is 0). The drawn frames
// report their median and fastest tenth beside the mean, and the work of all threads a frame. Run under
// `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.

#include "CountingAllocator.h"

#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace gloam::bench {
namespace {

constexpr float kFrame = 1.0f / 60;

// Loads the level and plays it headless up to `seconds` (drawing those frames would only make
// the benchmark slow), then puts the player at the hall's south end looking north along it,
// under the lamp rows. Returns the player, or nothing when the level is not as expected.
PlayerController* playTo(Runtime& runtime, float seconds) {
    if (!runtime.scenes().loadNow("Level1")) return nullptr;
    for (float t = 0; t < seconds; t += kFrame) runtime.step(kFrame);
    SceneObject* body = runtime.scene()->findByPath("Player/Body");
    if (!body) return nullptr;
    body->transform().setPosition(Vec3(0, 1, 4));
    body->transform().setEulerAngles(Vec3(0, 0, 0));
    return body->getComponent<PlayerController>();
}

bool caught(const PlayerController& player) { return player.lockedByDying; }

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

void BM_DrawLevel1Frame(benchmark::State& state) {
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    auto window = WindowBackend::create(options);
    if (!window) {
        state.SkipWithError("no display or no OpenGL 3.3 context");
        return;
    }
    Runtime runtime;
    PlayerController* player = playTo(runtime, static_cast<float>(state.range(0)));
    if (!player) {
        state.SkipWithError("Level1 did not load");
        return;
    }
    // Game time stands still from here, so every measured frame shows the level as it is at
    // that second (the breaker's throw at 15.5 s would otherwise change what is drawn).
    runtime.time().timeScale = 0;
    runtime.setBackend(window.get());
    // GLOAM_BENCH_NO_OCCLUSION=1 draws everything in the frustum, to compare with the culling.
    window->renderer().setOcclusionCulling(std::getenv("GLOAM_BENCH_NO_OCCLUSION") == nullptr);
    for (int i = 0; i < 30; ++i) runtime.step(kFrame);  // uploads, capacities, shader warm-up
    glFinish();
    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    const double cpuStarted = processCpuMs();
    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        runtime.step(kFrame);
        glFinish();  // count the drawing, not only its submission
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (frameMs.size() < frameMs.capacity()) frameMs.push_back(ms);
        ++frames;
    }
    const uint64_t allocs = allocations.count();
    const double cpuMs = processCpuMs() - cpuStarted;
    if (caught(*player)) state.SkipWithError("the player was caught: not a frame of play");
    const gl::RenderStats& s = window->renderer().stats();
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["median_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    state.counters["p10_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 10];
    // llvmpipe draws on many threads; their work is disturbed far less by other programs
    // than the wall-clock figures.
    state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(frames ? frames : 1);
    state.counters["draws"] = s.drawCalls;
    state.counters["culled"] = s.culled;
    state.counters["occluded"] = s.occluded;
    state.counters["triangles"] = s.triangles;
    state.counters["view_lights"] = s.viewLights;
    state.SetLabel(state.range(0) < 15 ? "lamps and light system on" : "power failed");
    runtime.setBackend(nullptr);
}
// Real time: the drawing runs on the GL driver's threads, not on the one that is timed.
BENCHMARK(BM_DrawLevel1Frame)->Arg(14)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Ten seconds of play from 20 s in, one frame an iteration; longer would run into the
// countdown's end or a catch, which are no longer frames of play.
void BM_Level1Tick(benchmark::State& state) {
    Runtime runtime;
    PlayerController* player = playTo(runtime, 20);
    if (!player) {
        state.SkipWithError("Level1 did not load");
        return;
    }
    for (int i = 0; i < 30; ++i) runtime.step(kFrame);
    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(kFrame);
        ++frames;
    }
    if (caught(*player)) state.SkipWithError("the player was caught: not a frame of play");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.count()) / static_cast<double>(frames);
}
BENCHMARK(BM_Level1Tick)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
