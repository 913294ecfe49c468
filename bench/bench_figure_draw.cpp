// The cost of the skinned monster: a 1280x720 frame of Floor1 with the player in the main
// hall and the monster walking 4 m ahead of it, against the same frame with the monster
// hidden (run both and read the ratio), on whatever GL the machine has; and without
// drawing, a whole frame of that scene with the bone matrices of the monster's three skins
// made as the renderer asks for them, with the heap allocations a steady frame makes (the
// target is 0). Run under `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.

#include "CountingAllocator.h"

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

namespace gloam::bench {
namespace {

// Floor1 in play with the player in the main hall looking north at Monster1, which stands
// 4 m ahead breathing and tilting its head (its hunt switched off, so every frame shows it
// in the same place).
bool stageHall(Runtime& runtime, bool monsterShown) {
    if (!runtime.scenes().loadNow("Floor1")) return false;
    Scene& scene = *runtime.scene();
    runtime.step(1.0f / 60);
    scene.findFirst<GameControll>()->SkipCutscene();
    for (int i = 0; i < 90; ++i) runtime.step(1.0f / 60);
    auto* player = scene.findFirst<PlayerController>();
    SceneObject* monster = scene.findByPath("Monsters/Monster1");
    if (!player || !monster) return false;
    player->transform().setPosition(Vec3(0, 1, 10));
    player->locked = true;
    monster->getComponent<Enemy>()->setEnabled(false);
    monster->getComponent<NavAgent>()->setEnabled(false);
    monster->transform().setPosition(Vec3(0, 0, 14));
    monster->transform().setEulerAngles(Vec3(0, 180, 0));
    monster->setActive(monsterShown);
    return true;
}

std::unique_ptr<WindowBackend> openWindow(benchmark::State& state) {
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    options.allowOffscreen = true;
    auto window = WindowBackend::create(options);
    if (!window) state.SkipWithError("no display or no OpenGL 3.3 context");
    return window;
}

void BM_DrawHallWithMonster(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    Runtime runtime;
    runtime.setBackend(window.get());
    if (!stageHall(runtime, state.range(0) != 0)) {
        state.SkipWithError("Floor1 did not stage");
        return;
    }
    for (int i = 0; i < 20; ++i) runtime.step(1.0f / 60);  // uploads and shader warm-up
    glFinish();
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        glFinish();
    }
    state.counters["draws"] = window->renderer().stats().drawCalls;
    state.SetLabel(state.range(0) ? "monster in view" : "monster hidden");
    runtime.setBackend(nullptr);
}
BENCHMARK(BM_DrawHallWithMonster)->Arg(0)->Arg(1)->ArgName("monster")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A headless frame (the monster's animators among the rest) and the bone matrices the
// renderer asks each skin for.
void BM_MonsterPoseAndPalettes(benchmark::State& state) {
    Runtime runtime;
    if (!stageHall(runtime, true)) {
        state.SkipWithError("Floor1 did not stage");
        return;
    }
    std::vector<const SkinnedMeshRenderer*> skins;
    runtime.scene()->visit([&](SceneObject& o) {
        if (o.path().rfind("Monsters/Monster1/", 0) == 0)
            if (auto* s = o.getComponent<SkinnedMeshRenderer>()) skins.push_back(s);
    });
    for (int i = 0; i < 60; ++i) runtime.step(1.0f / 60);
    uint64_t frames = 0, bones = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        for (const SkinnedMeshRenderer* s : skins) bones += s->palette().size();
        ++frames;
    }
    benchmark::DoNotOptimize(bones);
    state.counters["skins"] = static_cast<double>(skins.size());
    state.counters["allocs/frame"] = static_cast<double>(allocations.count()) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_MonsterPoseAndPalettes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
