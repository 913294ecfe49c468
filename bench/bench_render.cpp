// The cost of drawing one 1280x720 frame of a lit hall: 500 textured boxes, 40 point
// lamps, a flashlight and the image effect, on whatever GL the machine has (Mesa's
// software renderer under Xvfb or SDL's offscreen driver here). Also the CPU side alone
// (reading the scene and choosing each box's lights) and the heap allocations a steady
// frame makes (the target is 0). Run under `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.

#include "CountingAllocator.h"

#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessor.h"
#include "platform/render/RenderList.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

namespace gloam::bench {
namespace {

constexpr int kBoxes = 500;
constexpr int kLamps = 40;

// A 25 x 20 grid of boxes on a floor, lamps in an 8 x 5 grid above them, a camera at one
// end looking down the hall with a flashlight.
void buildHall(Runtime& runtime) {
    Scene& scene = runtime.scenes().loadEmpty("BenchHall");
    AssetStore& assets = runtime.assets();
    auto* crate = assets.add(std::make_unique<Material>("BenchCrate"));
    crate->texture = assets.find<Texture>("wood_floor");
    auto* floorMaterial = assets.add(std::make_unique<Material>("BenchFloor"));
    floorMaterial->texture = assets.find<Texture>("concrete_floor");
    floorMaterial->tiling = Vec2(8, 8);
    Mesh* box = assets.find<Mesh>("box");
    Mesh* plane = assets.find<Mesh>("plane");

    auto& floor = scene.createObject("Floor");
    floor.transform().setPosition(Vec3(0, 0, 20));
    floor.transform().setLocalScale(Vec3(4, 1, 5));
    auto* floorRenderer = floor.addComponent<MeshRenderer>();
    floorRenderer->mesh = plane;
    floorRenderer->material = floorMaterial;

    for (int i = 0; i < kBoxes; ++i) {
        auto& o = scene.createObject("Box");
        o.transform().setPosition(Vec3(-18.0f + 1.5f * static_cast<float>(i % 25), 0.5f, 2.0f + 2.0f * static_cast<float>(i / 25)));
        o.transform().setEulerAngles(Vec3(0, static_cast<float>(i * 37 % 90), 0));
        auto* r = o.addComponent<MeshRenderer>();
        r->mesh = box;
        r->material = crate;
    }
    for (int i = 0; i < kLamps; ++i) {
        auto& o = scene.createObject("Lamp");
        o.transform().setPosition(Vec3(-16.0f + 4.5f * static_cast<float>(i % 8), 2.5f, 3.0f + 8.0f * static_cast<float>(i / 8)));
        auto* l = o.addComponent<Light>();
        l->range = 7;
        l->intensity = 1.5f;
        l->color = Color::rgba(1.0f, 0.85f, 0.6f);
    }
    auto& eye = scene.createObject("Player");
    eye.transform().setPosition(Vec3(0, 2.0f, -3));
    eye.transform().setEulerAngles(Vec3(12, 0, 0));
    eye.addComponent<Camera>()->fieldOfView = 65;
    eye.addComponent<PostProcessor>();
    auto& flashlight = scene.createObject("Flashlight", &eye.transform());
    auto* spot = flashlight.addComponent<Light>();
    spot->lightType = LightType::Spot;
    spot->range = 25;
    spot->intensity = 2;
    spot->spotAngle = 40;
}

std::unique_ptr<WindowBackend> openWindow(benchmark::State& state) {
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    auto window = WindowBackend::create(options);
    if (!window) state.SkipWithError("no display or no OpenGL 3.3 context");
    return window;
}

void BM_DrawHallFrame(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    Runtime runtime;
    runtime.setBackend(window.get());
    buildHall(runtime);
    for (int i = 0; i < 30; ++i) runtime.step(1.0f / 60);  // uploads, capacities, shader warm-up
    glFinish();

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        glFinish();  // count the drawing, not only its submission
        ++frames;
    }
    const gl::RenderStats& s = window->renderer().stats();
    reportAllocations(state, allocations, frames);
    state.counters["draws"] = s.drawCalls;
    state.counters["culled"] = s.culled;
    state.counters["view_lights"] = s.viewLights;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    runtime.setBackend(nullptr);
}
BENCHMARK(BM_DrawHallFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The CPU half of a frame: reading the scene and choosing the lights of every box.
void BM_GatherAndChooseLights(benchmark::State& state) {
    Runtime runtime;
    buildHall(runtime);
    runtime.step(1.0f / 60);
    RenderList list;
    std::vector<int> slots;
    int chosen[8];
    list.gather(*runtime.scene());
    for (size_t i = 0; i < list.lights().size(); ++i) slots.push_back(static_cast<int>(i));
    uint64_t frames = 0, lit = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        list.gather(*runtime.scene());
        for (const DrawItem& d : list.draws()) lit += chooseLights(list.lights(), slots, d.centre, d.radius, chosen, 8);
        ++frames;
    }
    benchmark::DoNotOptimize(lit);
    reportAllocations(state, allocations, frames);
    state.counters["lights_per_box"] = static_cast<double>(lit) / static_cast<double>(frames * list.draws().size());
}
BENCHMARK(BM_GatherAndChooseLights)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
