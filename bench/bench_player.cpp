// The cost of one frame of the player's test level with the player walking in circles on
// the stick while a second finger looks around (head bob, footsteps, stamina, the body
// animator, the touch controls and the capsule's physics), and the heap allocations a
// steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace gloam::bench {

static void BM_PlayerFrameWalkingAndLooking(benchmark::State& state) {
    Runtime runtime;
    if (!runtime.scenes().loadNow(std::string(GLOAM_SOURCE_DIR) + "/tests/fixtures/scenes/PlayerTestLevel.yaml")) {
        state.SkipWithError("the player's test level did not load");
        return;
    }
    Scene& scene = *runtime.scene();
    auto* player = scene.findFirst<PlayerController>();
    SceneObject* stick = scene.findByPath("Player/PlayerUI/Stick");
    if (!player || !stick) {
        state.SkipWithError("the level has no player or no stick");
        return;
    }
    player->transform().setPosition(Vec3(0, 1, 10));
    player->m_unlimitedStamina = true;
    const Vec2 centre = stick->getComponent<UIRect>()->screenRect().center();

    Input& in = runtime.input();
    in.tapButton("Run");
    in.touchDown(0, centre);
    in.touchDown(1, Vec2(900, 400));
    uint64_t frames = 0;
    auto frame = [&] {
        // The stick held forward, a little off to one side, and the look finger sweeping.
        const float t = static_cast<float>(frames % 120) / 120.0f;
        in.touchMove(0, centre + Vec2(30.0f + 10.0f * t, 200.0f));
        in.touchMove(1, Vec2(900.0f + 40.0f * std::sin(6.2831853f * t), 400.0f));
        runtime.step(1.0f / 60);
        ++frames;
    };
    for (int i = 0; i < 600; ++i) frame();  // warm up: starts, capacities, every step sound

    AllocationScope allocations;
    const uint64_t first = frames;
    for (auto _ : state) frame();
    reportAllocations(state, allocations, frames - first);
}
BENCHMARK(BM_PlayerFrameWalkingAndLooking)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
