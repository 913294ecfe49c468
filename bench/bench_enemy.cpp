// The cost of one frame of a level with 1, 10 and 100 monsters patrolling its waypoints and
// testing their sight, per monster, and the heap allocations a steady-state frame makes
// (the target is 0). A monster starts one routine per arrival at a waypoint, so the routine
// frame pool grows only when more of them wait at once than ever before; `pool_growth_per_frame` shows
// that share and `other_allocs_per_frame` the rest. The player stands in a closed room in the middle, so monsters that face
// it pass the field-of-view test and cast their ray, and none ever sees it. The second
// benchmark has every monster sweep for interact points as well (one sphere cast a tick).

#include "CountingAllocator.h"

#include "enemy/Enemy.h"
#include "player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace gloam::bench {
namespace {

// A 60 x 60 m level: a closed room in the middle with the player in it, twelve waypoints
// in a ring round it, and `monsters` monsters on a grid.
std::string levelText(int monsters, bool sweeping = false) {
    std::string s = R"(animations:
  - {name: BenchView, length: 1, wrap: loop, tracks: [{path: "", property: position, keys: [[0, 0, 0.7, 0]]}]}
objects:
  - name: Floor
    position: [0, -0.1, 0]
    components: [BoxCollider: {size: [60, 0.2, 60]}]
  - name: Room
    layer: Walls
    children:
      - {name: N, position: [0, 1.5, 2], components: [BoxCollider: {size: [4.3, 3, 0.3]}]}
      - {name: S, position: [0, 1.5, -2], components: [BoxCollider: {size: [4.3, 3, 0.3]}]}
      - {name: E, position: [2, 1.5, 0], components: [BoxCollider: {size: [0.3, 3, 4.3]}]}
      - {name: W, position: [-2, 1.5, 0], components: [BoxCollider: {size: [0.3, 3, 4.3]}]}
      - {name: Roof, position: [0, 3.1, 0], components: [BoxCollider: {size: [4.3, 0.2, 4.3]}]}
  - name: WayPoints
    components: [WayPoints: {}]
    children:
)";
    for (int i = 0; i < 12; ++i) {
        const float a = glm::radians(30.0f * static_cast<float>(i));
        s += "      - {name: W" + std::to_string(i) + ", position: [" + std::to_string(18 * std::cos(a)) + ", 0, " +
             std::to_string(18 * std::sin(a)) + "]}\n";
    }
    s += R"(  - name: Player
    tag: Player
    layer: Player
    position: [0, 1, 0]
    components:
      - CharacterMover: {height: 2, radius: 0.4}
      - SoundEmitter: {}
      - StateAnimator: {}
      - PlayerController: {walkSpeed: 2, m_breathAS: Player/Breath, m_TPS_Player: Player, m_runArrownImage: Player/RunArrow,
                           m_staminaBar: Player/StaminaBar, cameraTransform: Player/View, cameraAnimation: Player/View,
                           cameraIdleAnimName: BenchView, cameraMoveAnimName: BenchView, normalHeight: 2,
                           cameraNormalOffset: 0.7, m_staminaRecoverySpeed: 5, clampXaxis: [-80, 80]}
    children:
      - {name: View, position: [0, 0.7, 0], components: [ClipAnimator: {clips: [BenchView]}]}
      - {name: Breath, components: [SoundEmitter: {}]}
      - {name: RunArrow, active: false}
      - {name: StaminaBar, components: [Image: {}]}
)";
    const int side = 10;
    for (int i = 0; i < monsters; ++i) {
        const float x = -22.5f + 5.0f * static_cast<float>(i % side);
        const float z = -22.5f + 5.0f * static_cast<float>(i / side);
        s += "  - template: Monster\n    name: Monster" + std::to_string(i) + "\n    position: [" + std::to_string(x) +
             ", 0, " + std::to_string(z) + "]\n    overrides: [{Enemy: {m_player: Player, m_myPlayer: Player/View, patrolTime: 2, seeDistance: 40, enemyFOV: [0, 60]" +
             (sweeping ? ", m_useEnemyInteractPoints: true" : "") + "}}]\n";
    }
    return s;
}

void runMonsters(benchmark::State& state, bool sweeping) {
    const int monsters = static_cast<int>(state.range(0));
    log::setQuiet(true);
    Runtime runtime;
    std::vector<DocError> errors;
    if (!runtime.scenes().loadFromText(levelText(monsters, sweeping), "EnemyBench", &errors)) {
        state.SkipWithError(errors.empty() ? "the level did not load" : errors.front().text().c_str());
        return;
    }
    std::vector<Enemy*> enemies;
    runtime.scene()->findAll(enemies);
    // Warm up: starts, routine pools, crowd and query capacities, many waypoint stops.
    for (int i = 0; i < 60 * 120; ++i) runtime.step(1.0f / 60);

    uint64_t frames = 0;
    const size_t poolBefore = routinePoolStats().allocatedFromSystem;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    const AllocationCounts counts = allocations.counts();
    const double all = static_cast<double>(counts.total());
    const double pool = static_cast<double>(routinePoolStats().allocatedFromSystem - poolBefore);
    reportAllocations(state, counts, frames);
    state.counters["pool_growth_per_frame"] = pool / static_cast<double>(frames);
    state.counters["other_allocs_per_frame"] = (all - pool) / static_cast<double>(frames);
    state.counters["per_monster"] = benchmark::Counter(static_cast<double>(monsters),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    int seeing = 0, facing = 0;
    for (Enemy* e : enemies) {
        seeing += e->seePlayer ? 1 : 0;
        facing += e->PlayerFOV() ? 1 : 0;
    }
    state.counters["facing_the_room"] = facing;  // cast their ray on the last frame
    state.counters["seeing"] = seeing;           // 0: the room hides the player
    state.counters["routines"] = static_cast<double>(runtime.scene()->routines().activeCount());
}

void BM_MonstersPatrollingAndLooking(benchmark::State& state) { runMonsters(state, false); }
BENCHMARK(BM_MonstersPatrollingAndLooking)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_MonstersSweepingForInteractPoints(benchmark::State& state) { runMonsters(state, true); }
BENCHMARK(BM_MonstersSweepingForInteractPoints)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
