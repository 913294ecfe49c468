// Monsters hunting a player on a level simple enough to build in any engine, so the figure
// can be set beside others:
//   - a 60 x 60 m floor divided into 6 x 6 rooms of 10 m by walls 1 m thick and 3 m high,
//     closed all round, with a 2 m door in the middle of every 10 m of inner wall;
//   - 24 waypoints, at the centres of the 20 rooms along the outside and the 4 in the middle;
//   - N monsters from the Monster template with seeDistance 15 and a field of view of
//     [0, 60], spread over a 10 x 10 grid of places 6 m apart;
//   - the player circling the centre at a radius of 20 m at 0.6 rad/s, so that monsters
//     see it, chase it, lose it and search for it. It is never caught (killDistance 0 for
//     the monsters), so the hunt goes on for the whole run.
// A frame is the whole run-time frame: physics, navigation, sight, animation, sound.
// Reported: microseconds per frame (the benchmark's time) and per monster at 1, 10 and 100
// monsters, the heap allocations of a steady-state frame (the target is 0), and, from one
// benchmark that steps a 10-monster and a 100-monster level frame by frame in turn, the
// ratio of the per-monster cost at 100 to that at 10 (the goal is at most 1).

#include "CountingAllocator.h"

#include "enemy/Enemy.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gloam::bench {
namespace {

constexpr int kRooms = 6;
constexpr float kRoom = 10.0f;
constexpr float kHalf = kRooms * kRoom * 0.5f;
constexpr float kWall = 1.0f;
constexpr float kWallHeight = 3.0f;
constexpr float kDoor = 2.0f;
constexpr float kPlayerRadius = 20.0f;
constexpr float kPlayerTurn = 0.6f;  // rad/s
constexpr float kStep = 1.0f / 60;

std::string num(float v) { return std::to_string(v); }
std::string numbered(char prefix, int n) {
    std::string s(1, prefix);
    s += std::to_string(n);
    return s;
}

std::string box(const std::string& name, float x, float z, float sx, float sz) {
    return "      - {name: " + name + ", position: [" + num(x) + ", " + num(kWallHeight * 0.5f) + ", " + num(z) +
           "], components: [BoxCollider: {size: [" + num(sx) + ", " + num(kWallHeight) + ", " + num(sz) + "]}]}\n";
}

std::string levelText(int monsters) {
    std::string s = R"(animations:
  - {name: BenchView, length: 1, wrap: loop, tracks: [{path: "", property: position, keys: [[0, 0, 0.7, 0]]}]}
objects:
  - name: Floor
    position: [0, -0.1, 0]
    components: [BoxCollider: {size: [60, 0.2, 60]}]
  - name: Walls
    layer: Walls
    children:
)";
    // The outer walls, closed, and the inner ones: on each inner grid line, one wall piece
    // of 4 m on either side of the door in each 10 m span.
    const float outer = kHalf + kWall * 0.5f - kWall;  // the wall's centre line, inside the floor
    const float span = 2 * kHalf;
    s += box("North", 0, outer, span, kWall) + box("South", 0, -outer, span, kWall);
    s += box("East", outer, 0, kWall, span) + box("West", -outer, 0, kWall, span);
    const float piece = (kRoom - kDoor) * 0.5f;
    int n = 0;
    for (int line = 1; line < kRooms; ++line) {
        const float at = -kHalf + kRoom * static_cast<float>(line);
        for (int room = 0; room < kRooms; ++room) {
            const float mid = -kHalf + kRoom * (static_cast<float>(room) + 0.5f);
            for (float side : {-1.0f, 1.0f}) {
                const float c = mid + side * (kDoor + piece) * 0.5f;
                s += box(numbered('X', n), at, c, kWall, piece);
                s += box(numbered('Z', n), c, at, piece, kWall);
                ++n;
            }
        }
    }
    s += R"(  - name: WayPoints
    components: [WayPoints: {}]
    children:
)";
    int w = 0;
    for (int i = 0; i < kRooms; ++i)
        for (int j = 0; j < kRooms; ++j) {
            const bool rim = i == 0 || j == 0 || i == kRooms - 1 || j == kRooms - 1;
            const bool middle = (i == 2 || i == 3) && (j == 2 || j == 3);
            if (!rim && !middle) continue;
            const float x = -kHalf + kRoom * (static_cast<float>(i) + 0.5f);
            const float z = -kHalf + kRoom * (static_cast<float>(j) + 0.5f);
            s += "      - {name: W" + std::to_string(w++) + ", position: [" + num(x) + ", 0, " + num(z) + "]}\n";
        }
    // Locked: the player's own controller does not move it; the benchmark does.
    s += R"(  - name: Player
    tag: Player
    layer: Player
    position: [20, 1, 0]
    components:
      - CharacterMover: {height: 2, radius: 0.4}
      - SoundEmitter: {}
      - StateAnimator: {}
      - PlayerController: {locked: true, walkSpeed: 2, m_breathAS: Player/Breath, m_TPS_Player: Player, m_runArrownImage: Player/RunArrow,
                           m_staminaBar: Player/StaminaBar, cameraTransform: Player/View, cameraAnimation: Player/View,
                           cameraIdleAnimName: BenchView, cameraMoveAnimName: BenchView, normalHeight: 2,
                           cameraNormalOffset: 0.7, m_staminaRecoverySpeed: 5, clampXaxis: [-80, 80]}
    children:
      - {name: View, position: [0, 0.7, 0], components: [ClipAnimator: {clips: [BenchView]}]}
      - {name: Breath, components: [SoundEmitter: {}]}
      - {name: RunArrow, active: false}
      - {name: StaminaBar, components: [Image: {}]}
)";
    // Places on a 10 x 10 grid, 6 m apart, none on a wall line; taken in a scattered order
    // (37 is prime to 100) so that 1 and 10 monsters are spread over the level too.
    for (int i = 0; i < monsters; ++i) {
        const int cell = (i * 37) % 100;
        const float x = -27.0f + 6.0f * static_cast<float>(cell % 10);
        const float z = -27.0f + 6.0f * static_cast<float>(cell / 10);
        s += "  - template: Monster\n    name: Monster" + std::to_string(i) + "\n    position: [" + num(x) + ", 0, " +
             num(z) + "]\n    overrides: [{Enemy: {m_player: Player, m_myPlayer: Player/View, seeDistance: 15, "
                      "enemyFOV: [0, 60], killDistance: 0}}]\n";
    }
    return s;
}

// One level with its monsters and the circling player.
struct Level {
    Runtime runtime;
    Transform* player = nullptr;
    std::vector<Enemy*> enemies;
    uint64_t frame = 0;

    bool load(int monsters, std::string& error) {
        log::setQuiet(true);
        std::vector<DocError> errors;
        if (!runtime.scenes().loadFromText(levelText(monsters), "MonsterRooms", &errors)) {
            error = errors.empty() ? "the level did not load" : errors.front().text();
            return false;
        }
        PlayerController* controller = runtime.scene()->findFirst<PlayerController>();
        if (!controller) {
            error = "the level has no player";
            return false;
        }
        player = &controller->transform();
        runtime.scene()->findAll(enemies);
        return true;
    }
    void step() {
        const float a = kPlayerTurn * kStep * static_cast<float>(frame++);
        player->setPosition({kPlayerRadius * std::cos(a), 1.0f, kPlayerRadius * std::sin(a)});
        runtime.step(kStep);
    }
    int seeing() const {
        int n = 0;
        for (const Enemy* e : enemies) n += e->seePlayer ? 1 : 0;
        return n;
    }
    // Warm up: starts, pools, paths, crowd and query capacities; the player goes round
    // three times, and every monster has seen it, chased, searched and patrolled.
    void warmUp() {
        for (int i = 0; i < 60 * 32; ++i) step();
    }
};

void BM_MonstersInRooms(benchmark::State& state) {
    const int monsters = static_cast<int>(state.range(0));
    Level level;
    std::string error;
    if (!level.load(monsters, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    level.warmUp();
    uint64_t frames = 0, seeing = 0, samples = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        level.step();
        if ((++frames & 15) == 0) {
            seeing += static_cast<uint64_t>(level.seeing());
            ++samples;
        }
    }
    reportAllocations(state, allocations, frames);
    state.counters["per_monster"] = benchmark::Counter(static_cast<double>(monsters),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Monsters that see or follow the player, on average over the frames.
    state.counters["seeing"] = samples ? static_cast<double>(seeing) / static_cast<double>(samples) : 0.0;
}
BENCHMARK(BM_MonstersInRooms)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The levels with 0, 10 and 100 monsters stepped in turn, a second of frames each per
// iteration, so that the machine's load weighs on each alike. per_monster_ratio is
// (t100 / 100) / (t10 / 10), with t the time of a frame; marginal_ratio takes the empty
// level's frame off both first, leaving what the monsters themselves cost.
void BM_MonstersInRoomsScaling(benchmark::State& state) {
    Level empty, ten, hundred;
    std::string error;
    if (!empty.load(0, error) || !ten.load(10, error) || !hundred.load(100, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    empty.warmUp();
    ten.warmUp();
    hundred.warmUp();
    constexpr int kBlock = 60;
    using Clock = std::chrono::steady_clock;
    auto timed = [](Level& level) {
        const auto start = Clock::now();
        for (int i = 0; i < kBlock; ++i) level.step();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    double t0 = 0, t10 = 0, t100 = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        t0 += timed(empty);
        t10 += timed(ten);
        t100 += timed(hundred);
        frames += kBlock;
    }
    const double n = static_cast<double>(frames);
    t0 /= n;
    t10 /= n;
    t100 /= n;
    state.counters["us_per_frame_0"] = t0;
    state.counters["us_per_frame_10"] = t10;
    state.counters["us_per_frame_100"] = t100;
    state.counters["per_monster_ratio"] = (t100 / 100) / (t10 / 10);
    state.counters["marginal_ratio"] = ((t100 - t0) / 100) / ((t10 - t0) / 10);
}
BENCHMARK(BM_MonstersInRoomsScaling)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
