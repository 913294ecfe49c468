// The cost of one frame with 1,000 components that each tick and run a routine, and of
// event lists invoking operations with several arguments, with the heap allocations a
// steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

namespace gloam::bench {

// A component with a frame tick and a looping routine that waits scaled time.
class Spinner : public Component {
    GLOAM_COMPONENT(Spinner)
public:
    float speed = 90.0f;
    float angle = 0;
    int pulses = 0;

    void start() override { startRoutine(Pulse()); }
    void update() override {
        angle += speed * runtime().time().deltaTime;
        if (angle > 360.0f) angle -= 360.0f;
    }
    Routine Pulse() {
        for (;;) {
            co_await wait(0.05f);
            ++pulses;
            // A routine started on a hot path: the frames come from the pool.
            startRoutine(Blink());
        }
    }
    Routine Blink() {
        co_await nextFrame();
        ++pulses;
    }
};

GLOAM_COMPONENT_BEGIN(Spinner)
t.field("speed", &Spinner::speed);
t.state("angle", &Spinner::angle);
GLOAM_COMPONENT_END

static void BM_FrameWith1000TickingComponents(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("bench");
    for (int i = 0; i < 1000; ++i) scene.createObject("S").addComponent<Spinner>();
    for (int i = 0; i < 120; ++i) runtime.step(1.0f / 60);  // warm up: starts, pools, capacities

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
    state.counters["routines"] = static_cast<double>(scene.routines().activeCount());
}
BENCHMARK(BM_FrameWith1000TickingComponents)->Unit(benchmark::kMicrosecond);

// Invokes its event list on every frame tick.
class Relay : public Component {
    GLOAM_COMPONENT(Relay)
public:
    EventList onTick;
    int received = 0;
    std::string lastLabel;

    void update() override { onTick.invoke(); }
    void Receive(int id, float amount, const std::string& label, SceneObject* from) {
        received += id + static_cast<int>(amount) + (from ? 1 : 0);
        if (label.size() != lastLabel.size()) lastLabel = label;
    }
};

GLOAM_COMPONENT_BEGIN(Relay)
t.field("onTick", &Relay::onTick);
t.op("Receive", &Relay::Receive, {"id", "amount", "label", "from"});
GLOAM_COMPONENT_END

static void BM_EventListCallsWithSeveralArguments(benchmark::State& state) {
    Runtime runtime;
    std::string text = "objects:\n";
    for (int i = 0; i < 100; ++i)
        text += "  - name: R" + std::to_string(i) +
                "\n    components:\n      - Relay:\n          onTick:\n"
                "            - {target: R" + std::to_string(i) +
                ", component: Relay, call: Receive, args: [3, 0.5, \"a label longer than small strings\", R0]}\n"
                "            - {target: R" + std::to_string(i) + ", component: Relay, call: SetEnabled, arg: true}\n";
    if (!runtime.scenes().loadFromText(text, "bench")) {
        state.SkipWithError("the bench scene did not load");
        return;
    }
    for (int i = 0; i < 10; ++i) runtime.step(1.0f / 60);

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
    state.counters["calls_per_frame"] = 200;
}
BENCHMARK(BM_EventListCallsWithSeveralArguments)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
