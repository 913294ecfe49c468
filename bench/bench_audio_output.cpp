// The sound output's frame: following some 45 voices (40 looping emitters, flat and placed,
// and a stream of one-shots at points) on a pool of 32 OpenAL sources through a loopback device,
// with the listener on a turning camera. Reports the heap allocations of one steady-state
// update (the target is 0) and, apart, the cost of mixing a frame's worth of samples.

#include "CountingAllocator.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gloam::bench {

namespace {

struct Room {
    Runtime runtime;
    std::unique_ptr<AudioOutput> output;
    Scene* scene = nullptr;
    SceneObject* eye = nullptr;
    SoundClip* step = nullptr;
    float yaw = 0;
    int frame = 0;

    bool setUp() {
        AudioOutputOptions options;
        options.loopback = true;
        options.maxSources = 32;
        output = AudioOutput::open(options);
        if (!output) return false;
        scene = &runtime.scenes().loadEmpty("bench");
        eye = &scene->createObject("Eye");
        eye->addComponent<Camera>();
        const char* loops[] = {"synth/breath", "synth/lamp_buzz", "synth/monster_steps", "synth/clock_ticking"};
        step = runtime.assets().find<SoundClip>("synth/footstep1");
        for (int i = 0; i < 40; ++i) {
            SceneObject& o = scene->createObject("Source");
            o.transform().setPosition({static_cast<float>(i % 8) * 3.0f - 12.0f, 0, static_cast<float>(i / 8) * 4.0f});
            auto* e = o.addComponent<SoundEmitter>();
            e->setClip(runtime.assets().find<SoundClip>(loops[i % 4]));
            e->loop = true;
            e->spatialBlend = i % 5 == 0 ? 0.0f : 1.0f;
            e->minDistance = 1;
            e->maxDistance = 30;
            e->play();
        }
        // Warm up: the uploads, the capacities, a steady stream of one-shots.
        for (int i = 0; i < 600; ++i) {
            next();
            output->update(runtime);
        }
        return true;
    }
    // One frame: the camera turns and a step sounds somewhere every fourth frame.
    void next() {
        yaw += 1.5f;
        eye->transform().setEulerAngles({0, yaw, 0});
        if (++frame % 4 == 0) playClipAtPoint(*scene, step, {static_cast<float>(frame % 11) - 5.0f, 0, 3}, 0.8f);
        runtime.step(1.0f / 60);
    }
};

}  // namespace

static void BM_OutputUpdateWithMoreVoicesThanSources(benchmark::State& state) {
    Room room;
    if (!room.setUp()) {
        state.SkipWithError("no loopback sound device");
        return;
    }
    uint64_t frames = 0;
    AllocationCounts allocations;
    for (auto _ : state) {
        state.PauseTiming();
        room.next();
        state.ResumeTiming();
        AllocationScope scope;
        room.output->update(room.runtime);
        allocations += scope.counts();
        ++frames;
    }
    reportAllocations(state, allocations, frames, "allocs_per_update");
    state.counters["voices"] = static_cast<double>(AudioWorld::of(*room.scene)->voices().size());
    state.counters["heard"] = static_cast<double>(room.output->heardCount());
}
BENCHMARK(BM_OutputUpdateWithMoreVoicesThanSources)->Unit(benchmark::kMicrosecond);

static void BM_MixOneFrameOf32Sources(benchmark::State& state) {
    Room room;
    if (!room.setUp()) {
        state.SkipWithError("no loopback sound device");
        return;
    }
    std::vector<float> mix(2 * 735);  // 1/60 s of stereo at 44100
    for (auto _ : state) {
        room.output->render(mix);
        benchmark::DoNotOptimize(mix.data());
    }
}
BENCHMARK(BM_MixOneFrameOf32Sources)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
