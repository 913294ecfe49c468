// The cost of a frame in which 40 walkers each play a looping clip with events, drive a
// state animator with damped parameters and make sound (a looping emitter, one-shots over
// it and at points), and the heap allocations such a steady-state frame makes (the target
// is 0). Also the time to synthesise a few of the game's sounds.

#include "CountingAllocator.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace gloam::bench {

// Walks in a circle, feeds its body animator and steps on the clip's "Step" event.
class Walker : public Component {
    GLOAM_COMPONENT(Walker)
public:
    SoundClip* step = nullptr;
    int steps = 0;

    void start() override {
        m_body = getComponent<StateAnimator>();
        m_voice = getComponent<SoundEmitter>();
    }
    void update() override {
        const float dt = runtime().time().deltaTime;
        m_phase += dt;
        m_body->setFloat("MoveSpeed", 2.0f + std::sin(m_phase), 0.2f, dt);
        m_body->setBool("Run", std::sin(m_phase * 0.5f) > 0.5f);
        m_voice->setVolume(0.5f + 0.5f * std::sin(m_phase));
    }
    void Step() {
        if (++steps % 2) m_voice->playOneShot(step, 0.8f);
        else playClipAtPoint(scene(), step, transform().position(), 0.5f);
    }

private:
    StateAnimator* m_body = nullptr;
    SoundEmitter* m_voice = nullptr;
    float m_phase = 0;
};

GLOAM_COMPONENT_BEGIN(Walker)
t.state("steps", &Walker::steps);
t.op("Step", &Walker::Step);
GLOAM_COMPONENT_END

static void BM_FrameWith40AnimatedSoundingWalkers(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("bench");
    auto bob = std::make_unique<AnimationClip>("Bob");
    bob->length = 0.6f;
    bob->wrap = WrapMode::Loop;
    AnimationTrack t;
    t.path = "Head";
    t.keys = {{0, {0, 1.6f, 0}}, {0.3f, {0, 1.5f, 0}}, {0.6f, {0, 1.6f, 0}}};
    bob->tracks.push_back(t);
    bob->addEvent(0.3f, "Step");
    AnimationClip* bobClip = runtime.assets().add(std::move(bob));
    SoundClip* breath = runtime.assets().find<SoundClip>("synth/breath");
    SoundClip* step = runtime.assets().find<SoundClip>("synth/footstep1");

    for (int i = 0; i < 40; ++i) {
        SceneObject& o = scene.createObject("Walker");
        scene.createObject("Head", &o.transform());
        auto* emitter = o.addComponent<SoundEmitter>();
        emitter->setClip(breath);
        emitter->loop = true;
        emitter->play();
        auto* body = o.addComponent<StateAnimator>();
        body->states = {{"Walk", nullptr, 1, true}, {"Run", nullptr, 1, true}};
        body->transitions = {{"Walk", "Run", {{"Run", ConditionMode::If, 0}}, -1},
                             {"Run", "Walk", {{"Run", ConditionMode::IfNot, 0}}, -1}};
        o.addComponent<Walker>()->step = step;
        auto* head = o.addComponent<ClipAnimator>();
        head->clips = {bobClip};
        head->play("Bob");
        head->setSpeed("Bob", 0.7f + 0.015f * static_cast<float>(i));  // the walkers fall out of step
    }
    for (int i = 0; i < 600; ++i) runtime.step(1.0f / 60);  // warm up: starts, first writes, capacities

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
    state.counters["voices"] = static_cast<double>(AudioWorld::of(scene)->voices().size());
}
BENCHMARK(BM_FrameWith40AnimatedSoundingWalkers)->Unit(benchmark::kMicrosecond);

static void BM_Synthesise(benchmark::State& state, const char* sound) {
    size_t samples = 0;
    for (auto _ : state) {
        std::vector<float> s = SoundSynth::render(sound, {});
        samples = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK_CAPTURE(BM_Synthesise, footstep, "footstep1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesise, monster_call_reverb, "monster_call_reverb")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesise, drone, "drone1")->Unit(benchmark::kMillisecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
