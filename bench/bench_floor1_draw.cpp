// Drawing the real Floor1 at 1280x720 and 1920x1080: whole window frames (the 3-D view with every light
// and image effect the level has, the interface over it, the swap) from the player's start
// and from three of the level's patrol waypoints, each looking toward the next waypoint.
// The places come from the scene file, so the benchmark follows the level when it changes.
// The game is paused once the opening text is gone, so every frame shows the same view.
// Reports the median frame (the figure to hold under 16.7 ms at 1280x720) beside the mean,
// at full render scale and at 75%, with the default shadow quality; and at 1280x720 with
// each shadow quality, the depth images of still lights kept (as in a still scene) or drawn
// anew every frame (as when the monster walks through every shadowed light's range).
// Run under `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.

#include "CountingAllocator.h"

#include "game/GameControll.h"
#include "platform/app/DisplaySettings.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessor.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace gloam::bench {
namespace {

struct Place {
    Vec3 position{0.0f};
    float yawDegrees = 0;
    bool fromStart = false;
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// Place 0 is where the scene puts the player; places 1..3 are waypoints a quarter, half
// and three quarters along the patrol list (whose first child monsters never use).
bool choosePlace(Scene& scene, int index, Place& out) {
    if (index == 0) {
        out.fromStart = true;
        return true;
    }
    SceneObject* list = scene.findByPath("WayPoints");
    if (!list) return false;
    std::vector<Vec3> points;
    for (const Transform* child : list->transform().children()) points.push_back(child->position());
    if (points.size() < 3) return false;
    const size_t usable = points.size() - 1;
    const size_t at = 1 + usable * static_cast<size_t>(index) / 4;
    const Vec3 from = points[at];
    const Vec3 to = points[at + 1 < points.size() ? at + 1 : 1];
    out.position = from;
    out.yawDegrees = glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
    return true;
}

// Draws Floor1 from `placeIndex` in a window `height` pixels high (16:9) with the 3-D view
// at `scale` of the window, with `shadows` (the images of still lights kept or not).
void drawFloor1(benchmark::State& state, int placeIndex, int height, float scale,
                std::optional<ShadowQuality> shadows = std::nullopt, bool keepShadows = true) {
    WindowOptions options;
    options.width = height * 16 / 9;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    options.renderScale = scale;
    options.shadowQuality = shadows;
    auto window = WindowBackend::create(options);
    if (!window) {
        state.SkipWithError("no display or no OpenGL 3.3 context");
        return;
    }
    Runtime runtime;
    runtime.setBackend(window.get());
    window->renderer().setShadowReuse(keepShadows);
    // GLOAM_BENCH_NO_OCCLUSION=1 draws everything in the frustum, to compare with the culling.
    window->renderer().setOcclusionCulling(std::getenv("GLOAM_BENCH_NO_OCCLUSION") == nullptr);
    if (!runtime.scenes().loadNow("Floor1")) {
        state.SkipWithError("Floor1 did not load");
        return;
    }
    Scene& scene = *runtime.scene();
    Place place;
    if (!choosePlace(scene, placeIndex, place)) {
        state.SkipWithError("Floor1 has too few waypoints");
        return;
    }
    SceneObject* body = scene.findByPath("Player/Body");
    GameControll* game = scene.findFirst<GameControll>();
    if (!body || !game) {
        state.SkipWithError("Floor1 has no player or no game controller");
        return;
    }
    runtime.step(1.0f / 60);
    game->SkipCutscene();
    // The opening text fades and the monsters come out; then the game stands still.
    for (int i = 0; i < 150; ++i) runtime.step(1.0f / 60);
    if (!place.fromStart) {
        // The body's origin stands a metre above the floor, as the scene places the player.
        body->transform().setPosition(place.position + Vec3(0, 1, 0));
        body->transform().setEulerAngles(Vec3(0, place.yawDegrees, 0));
    }
    runtime.setTimeScale(0);
    runtime.step(1.0f / 60);
    int effects = 0;
    for (const Camera* camera : scene.findAll<Camera>()) {
        const PostProcessor* own = camera->getComponent<PostProcessor>();
        if (own && own->enabled()) ++effects;
    }
    for (const PostProcessor* p : scene.findAll<PostProcessor>())
        if (p->enabled() && !p->getComponent<Camera>()) ++effects;
    for (int i = 0; i < 30; ++i) runtime.step(1.0f / 60);  // uploads, shader variants, capacities
    glFinish();

    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    const double cpuStarted = processCpuMs();
    AllocationScope allocations;
    uint64_t frames = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        runtime.step(1.0f / 60);
        glFinish();  // the drawing itself, not only its submission
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (frameMs.size() < frameMs.capacity()) frameMs.push_back(ms);
        ++frames;
    }
    const uint64_t allocs = allocations.count();
    const double cpuMs = processCpuMs() - cpuStarted;
    // GLOAM_BENCH_SHOTS=DIR keeps a picture of each place, to compare the look between builds.
    if (const char* dir = std::getenv("GLOAM_BENCH_SHOTS"))
        window->saveScreenshot(std::string(dir) + "/floor1_place" + std::to_string(placeIndex) + "_" +
                               std::to_string(height) + "p_scale" + std::to_string(static_cast<int>(std::lround(scale * 100))) +
                               "_shadows_" + shadowQualityName(window->renderer().shadowQuality()) + (keepShadows ? "" : "_redrawn") + ".png");
    std::sort(frameMs.begin(), frameMs.end());
    const gl::RenderStats& s = window->renderer().stats();
    state.counters["median_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    // The fastest tenth: what the frame costs when other programs leave the cores alone.
    state.counters["p10_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 10];
    // The work of all threads (llvmpipe draws on many), which other programs running at the
    // same time disturb far less than the wall-clock figures.
    state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["occluded"] = s.occluded;
    state.counters["view_lights"] = s.viewLights;
    state.counters["lights_per_object"] = s.drawCalls ? static_cast<double>(s.objectLights) / s.drawCalls : 0.0;
    state.counters["offscreen"] = s.offscreenCameras;
    state.counters["shadow_lights"] = s.shadowLights;
    state.counters["shadow_images"] = s.shadowImages;
    state.counters["shadow_casters"] = s.shadowCasterDraws;
    state.SetLabel(std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) +
                   (effects > 0 ? ", the level's image effect" : ", no image effect"));
    runtime.setBackend(nullptr);
}

// place: 0 the player's start, 1..3 waypoints; height: 720 or 1080; scale: the render
// scale in percent.
void BM_DrawFloor1(benchmark::State& state) {
    drawFloor1(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
               static_cast<float>(state.range(2)) / 100.0f);
}
BENCHMARK(BM_DrawFloor1)
    ->ArgsProduct({{0, 1, 2, 3}, {720, 1080}, {100, 75}})
    ->ArgNames({"place", "height", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// place: 0..3; shadows: 0 off, 1 low, 2 high; kept: 1 still lights keep their images, 0 every
// image is drawn every frame.
void BM_DrawFloor1Shadows(benchmark::State& state) {
    drawFloor1(state, static_cast<int>(state.range(0)), 720, 1.0f, static_cast<ShadowQuality>(state.range(1)),
               state.range(2) != 0);
}
BENCHMARK(BM_DrawFloor1Shadows)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}, {1, 0}})
    ->ArgNames({"place", "shadows", "kept"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
