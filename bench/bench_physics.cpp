// Physics: ray casts per second in a level of 500 boxes, and the heap allocations of a
// steady-state frame with trigger volumes, resting crates, a walking, crouching mover and the
// queries a level makes every frame (the target is 0, ours and Bullet's).

#include "CountingAllocator.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace gloam::bench {
namespace {

// A repeatable stream of numbers in [0, 1).
struct Lcg {
    // Each benchmark starts its own stream from this fixed seed and builds the level first, so
    // both measure the same 500 boxes.
    uint32_t state = 12345;
    float next() {
        // Unsigned overflow wraps, which gives the generator its modulus of 2^32.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is
        // therefore (2^24 - 1) / 2^24; converting all 32 bits could round up to 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The object stays inactive until its position, layer, size and trigger flag are set, so the
// collider is complete when it becomes active. Callers use the returned collider to reach the
// object and add a Rigidbody.
BoxCollider& addBox(Scene& scene, Vec3 at, Vec3 size, int layer, bool trigger) {
    SceneObject& o = scene.createObject("Box");
    o.setActive(false);
    o.transform().setPosition(at);
    o.setLayer(layer);
    auto* b = o.addComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    o.setActive(true);
    return *b;
}

// 500 boxes of assorted sizes on a 25 x 20 grid, 4 units apart, on a floor.
void buildLevel(Scene& scene, Lcg& random) {
    // Spans x from -5 to 105 and z from -5 to 85, with its top at y = 0, where the boxes stand.
    addBox(scene, {50, -0.5f, 40}, {110, 1, 90}, layers::Default, false);
    for (int i = 0; i < 500; ++i) {
        // Width and depth stay below 3, so boxes on the 4-unit grid leave a gap of at least 1
        // between neighbours.
        const Vec3 size(0.5f + 2.5f * random.next(), 0.5f + 3.0f * random.next(), 0.5f + 2.5f * random.next());
        // Box 499 is in column 24 and row 19, at x = 96, z = 76. Indices divisible by 3 become
        // Props (167 boxes) and the other 333 become Walls.
        addBox(scene, {(i % 25) * 4.0f, size.y * 0.5f, (i / 25) * 4.0f}, size, i % 3 ? layers::Walls : layers::Props,
               false);
    }
}

struct Ray {
    Vec3 origin, direction;
};

void BM_RaycastIn500Boxes(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("bench");
    Lcg random;
    buildLevel(scene, random);
    PhysicsWorld& world = *PhysicsWorld::of(scene);
    runtime.step(1.0f / 60);
    // Rays are made ahead of the timed loop so that it pays for no random numbers or trigonometry.
    // The count must stay a power of two, because the loop wraps its index with a mask of 1023.
    std::vector<Ray> rays(1024);
    for (Ray& r : rays) {
        r.origin = Vec3(100 * random.next(), 0.5f + 2.5f * random.next(), 80 * random.next());
        const float a = 6.2831853f * random.next();
        // A unit vector in the horizontal plane plus a slope between -0.1 and 0.1, so the length
        // is at most about 1.005.
        r.direction = Vec3(std::cos(a), 0.2f * random.next() - 0.1f, std::sin(a));
    }
    const float length = state.range(0) ? kUnlimited : 30.0f;
    // Only Walls are asked for, so the floor and the Props boxes don't count towards hit_ratio.
    const LayerMask layers = LayerMask::of(layers::Walls);
    size_t i = 0, hits = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 1023];
        RaycastHit hit;
        hits += world.raycast(r.origin, r.direction, length, layers, hit);
        benchmark::DoNotOptimize(hit);
    }
    reportAllocations(state, allocations, state.iterations(), "allocs_per_ray");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastIn500Boxes)->Arg(0)->Arg(1)->ArgName("unlimited");

void BM_SteadyPhysicsFrame(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("bench");
    Lcg random;
    buildLevel(scene, random);
    for (int i = 0; i < 20; ++i)
        addBox(scene, {2 + 4.0f * i, 1, 2 + 3.0f * (i % 5)}, {2, 2, 2}, layers::Trigger, true);
    // Crates 0.5 wide stand 0.7 apart, and their undersides start 0.05 above the floor, so they
    // drop and settle during the warm-up.
    for (int i = 0; i < 8; ++i) {
        BoxCollider& crate = addBox(scene, {2 + 0.7f * i, 0.3f, 38}, {0.5f, 0.5f, 0.5f}, layers::Props, false);
        crate.sceneObject().addComponent<Rigidbody>();
    }
    // A kinematic door that keeps swinging into a crate's way.
    BoxCollider& door = addBox(scene, {10, 1, 36}, {2, 2, 0.2f}, layers::Walls, false);
    door.sceneObject().addComponent<Rigidbody>()->isKinematic = true;
    SceneObject& player = scene.createObject("Player");
    player.setTag("Player");
    player.setLayer(layers::Player);
    player.transform().setPosition({2, 1.2f, 2});
    auto* mover = player.addComponent<CharacterMover>();
    PhysicsWorld& world = *PhysicsWorld::of(scene);
    std::vector<RaycastHit> hits;
    // Both result vectors live outside the frame and are passed to each query again, so their
    // capacity carries over from frame to frame.
    hits.reserve(64);
    std::vector<Collider*> overlaps;
    overlaps.reserve(64);

    int frame = 0;
    auto oneFrame = [&] {
        runtime.step(1.0f / 60);
        // Time comes from the frame number and not from a clock, so the motion is the same however
        // fast the machine runs.
        const float t = static_cast<float>(frame++) / 60.0f;
        // Crouching and standing again, as the player's height blends.
        mover->height = 1.5f + 0.5f * std::cos(t);
        // The centre moves by half the change in height, which keeps the capsule's foot 1 below
        // the object: at height 2 the centre is 0, at height 1 it is -0.5.
        mover->center = {0, -0.25f + 0.25f * std::cos(t), 0};
        // The velocity keeps a length of 3 while its direction turns once in about 12.6 s.
        mover->simpleMove({3 * std::cos(t * 0.5f), 0, 3 * std::sin(t * 0.5f)});
        door.transform().setEulerAngles({0, 40 * std::sin(t), 0});
        const Vec3 eye = player.transform().position();
        RaycastHit hit;
        for (int k = 0; k < 3; ++k) world.raycast({10.0f * k, 1.5f, 20}, eye - Vec3(10.0f * k, 1.5f, 20), kUnlimited,
                                                  kDefaultRaycastLayers, hit);
        // Starts at foot level, 1 below the object's position, and looks upwards for Walls.
        world.sphereCast(eye - Vec3(0, 1, 0), mover->radius, {0, 1, 0}, 10, LayerMask::of(layers::Walls), hit);
        world.raycastAll(eye, {1, 0, 0}, 50, LayerMask::all(), hits);
        world.overlapSphere(eye, 3, LayerMask::all(), overlaps, true);
    };
    for (int i = 0; i < 600; ++i) oneFrame();  // warm up: bodies settle, pools and capacities fill

    uint64_t frames = 0;
    // Opened after the setup and the 600 warm-up frames, so that their allocations stay out of the
    // count.
    AllocationScope allocations;
    for (auto _ : state) {
        oneFrame();
        ++frames;
    }
    reportAllocations(state, allocations, frames);
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
}
BENCHMARK(BM_SteadyPhysicsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
