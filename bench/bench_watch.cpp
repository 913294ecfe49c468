// WATCH after a long game: a 5-minute game of Floor1 (the opening text dismissed, the player
// crouched where it starts) is recorded once; each iteration watches its last 20 seconds
// again without a window, as the game-over panel's WATCH does: a fresh run time, Floor1
// loaded, the game before the stretch simulated without drawing, then the stretch itself.
// `rewind_s` is the part the player waits through before the stretch begins.

#include "platform/app/GameRecording.h"
#include "platform/app/InputScript.h"
#include "platform/app/ReplayWatch.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace gloam::bench {
namespace {

constexpr double kGameSeconds = 300.0;
constexpr float kFrame = 1.0f / 60.0f;

std::string recordFloor1Game() {
    Runtime runtime({"", 4});
    InputScript script;
    std::vector<std::string> errors;
    script.parse("0.5 call GameControll SkipCutscene\n1.0 call PlayerController SetCrouch\n", "bench", errors);
    GameRecorder recorder;
    RecordingHeader header;
    header.seed = 4;
    header.scene = "Floor1";
    recorder.begin(runtime, header, &script);
    if (!runtime.scenes().loadNow("Floor1")) return {};
    runtime.setInputHook([&](Runtime& rt) {
        script.apply(rt);
        recorder.recordFrame(rt);
    });
    for (int i = 0; i < static_cast<int>(kGameSeconds / kFrame); ++i) runtime.step(kFrame);
    return recorder.text();
}

void BM_WatchTheEndOfAFiveMinuteGame(benchmark::State& state) {
    const std::string recording = recordFloor1Game();
    if (recording.empty()) {
        state.SkipWithError("Floor1 did not load");
        return;
    }
    WatchRequest request;
    request.frame = static_cast<uint64_t>(kGameSeconds / kFrame);
    request.subject = "Player/Body";
    request.eyes = "Monsters/Monster1/Head/HeadCamera";
    double rewind = 0;
    uint64_t watches = 0, rewound = 0;
    for (auto _ : state) {
        const WatchResult result = watchAgain(recording, request, WatchOptions{});
        if (!result.played) {
            state.SkipWithError("the recording did not play");
            break;
        }
        rewind += result.rewindSeconds;
        rewound = result.rewoundFrames;
        ++watches;
    }
    state.counters["rewind_s"] = watches ? rewind / static_cast<double>(watches) : 0.0;
    state.counters["rewound_frames"] = static_cast<double>(rewound);
}
BENCHMARK(BM_WatchTheEndOfAFiveMinuteGame)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
