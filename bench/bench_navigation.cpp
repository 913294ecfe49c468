// Navigation: the bake of a 60 x 60 m level of rooms and corridors, and the frame cost of
// 10 and of 100 agents walking between destinations on it, per agent, with the heap
// allocations a steady-state frame makes (the target is 0). The per-agent cost of 100
// agents should stay within 1.5 times that of 10: the crowd's work grows with the agents,
// not with their square.

#include "CountingAllocator.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gloam::bench {
namespace {

constexpr float kLevel = 60.0f;
constexpr float kRoom = 12.0f;  // a grid of 5 x 5 rooms
constexpr float kWall = 0.2f;
constexpr float kDoor = 1.2f;
constexpr float kCorridor = 3.0f;

// A 5 x 5 grid of 12 m rooms joined by 1.2 m doors in the middle of every inner wall; on
// the centre row and column the openings are 3 m wide, so two corridors cross the level.
// A pillar (an obstacle, carved) stands in every room.
NavGeometry roomsAndCorridors() {
    NavGeometry g;
    const float h = kLevel * 0.5f;
    g.addBox({-h, -0.2f, -h}, {h, 0, h});
    const int rooms = static_cast<int>(kLevel / kRoom);
    for (int i = 0; i <= rooms; ++i) {
        const float line = -h + static_cast<float>(i) * kRoom;
        for (int j = 0; j < rooms; ++j) {
            const float a = -h + static_cast<float>(j) * kRoom, b = a + kRoom, mid = (a + b) * 0.5f;
            // Each wall segment between two grid lines, split by its door (or by the corridor).
            const bool corridor = j == rooms / 2 && i > 0 && i < rooms;
            const float gap = corridor ? kCorridor : kDoor;
            const bool outer = i == 0 || i == rooms;
            if (outer) {
                g.addBox({line - kWall, 0, a}, {line + kWall, 3, b});
                g.addBox({a, 0, line - kWall}, {b, 3, line + kWall});
                continue;
            }
            g.addBox({line - kWall * 0.5f, 0, a}, {line + kWall * 0.5f, 3, mid - gap * 0.5f});
            g.addBox({line - kWall * 0.5f, 0, mid + gap * 0.5f}, {line + kWall * 0.5f, 3, b});
            g.addBox({a, 0, line - kWall * 0.5f}, {mid - gap * 0.5f, 3, line + kWall * 0.5f});
            g.addBox({mid + gap * 0.5f, 0, line - kWall * 0.5f}, {b, 3, line + kWall * 0.5f});
        }
    }
    for (int x = 0; x < rooms; ++x)
        for (int z = 0; z < rooms; ++z) {
            const float cx = -h + (static_cast<float>(x) + 0.3f) * kRoom, cz = -h + (static_cast<float>(z) + 0.3f) * kRoom;
            g.addBox({cx - 0.5f, 0, cz - 0.5f}, {cx + 0.5f, 2, cz + 0.5f}, false);
        }
    return g;
}

// Walks from one of the level's destinations to the next, forever.
class Wanderer : public Component {
    GLOAM_COMPONENT(Wanderer)
public:
    const std::vector<Vec3>* destinations = nullptr;
    size_t next = 0;
    NavAgent* agent = nullptr;

    void start() override { agent = getComponent<NavAgent>(); }
    void update() override {
        if (!agent->hasPath() && !agent->pathPending()) {
            agent->setDestination((*destinations)[next]);
        } else if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance + 0.05f) {
            next = (next + 7) % destinations->size();
            agent->setDestination((*destinations)[next]);
        }
    }
};

GLOAM_COMPONENT_BEGIN(Wanderer)
GLOAM_COMPONENT_END

void BM_BakeRoomsAndCorridors60m(benchmark::State& state) {
    const NavGeometry geometry = roomsAndCorridors();
    const NavBakeSettings settings;
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        NavBakeResult r = bakeNavMesh(geometry, settings);
        polygons = r.polygons;
        tiles = r.tiles;
        benchmark::DoNotOptimize(r.mesh.get());
    }
    state.counters["polygons"] = polygons;
    state.counters["tiles"] = tiles;
    state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}
BENCHMARK(BM_BakeRoomsAndCorridors60m)->Unit(benchmark::kMillisecond);

void BM_AgentsPathing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("bench");
    NavigationWorld& nav = *NavigationWorld::of(scene);
    if (!nav.bakeGeometry(roomsAndCorridors())) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    // Destinations spread over the level, each on the mesh.
    std::vector<Vec3> destinations;
    for (float x = -27; x <= 27; x += 4.5f)
        for (float z = -27; z <= 27; z += 4.5f) {
            Vec3 p;
            if (nav.samplePosition({x, 0, z}, 1.0f, p)) destinations.push_back(p);
        }
    for (int i = 0; i < count; ++i) {
        SceneObject& o = scene.createObject("Agent");
        o.transform().setPosition(destinations[static_cast<size_t>(i * 13) % destinations.size()]);
        auto* agent = o.addComponent<NavAgent>();
        agent->speed = 2.0f;
        agent->stoppingDistance = 0.5f;
        auto* w = o.addComponent<Wanderer>();
        w->destinations = &destinations;
        w->next = static_cast<size_t>(i * 29 + 5) % destinations.size();
    }
    for (int i = 0; i < 600; ++i) runtime.step(1.0f / 60);  // warm up: paths, pools, capacities

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
    state.counters["agents"] = count;
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(frames) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AgentsPathing)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
