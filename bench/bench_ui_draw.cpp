// The cost of drawing a level's interface over a 1280x720 frame: a stick (ring and knob),
// a stamina bar filled from the left and a radial timer that change every frame, a
// counter whose number changes every frame, a picture icon and a pause panel of thirty
// rounded buttons with labels. Reported: the time of a whole frame, the interface's draw
// calls and vertices, and the heap allocations a steady frame makes (the target is 0).
// Run under `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.

#include "CountingAllocator.h"

#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/UiPass.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

namespace gloam::bench {
namespace {

// Laid out five to a row, so 30 buttons make six rows. More of them would continue downwards from
// y = -230.
constexpr int kButtons = 30;

// Builds the scene as YAML text. The fixed part ends on the Panel's open "children:" key, and the
// loop appends the buttons beneath it, so the Panel must stay last and the spaces in the appended
// strings must match that depth. The benchmark finds Stamina, Timer and Counter by path, so
// renaming them here means changing the lookups too.
std::string hudScene() {
    std::string s = R"(
sprites:
  - {name: BenchRing, shape: Ring, size: [256, 256], thickness: 12}
  - {name: BenchPanel, shape: RoundedRect, size: [256, 96], cornerRadius: 20}
  - {name: BenchPicture, texture: picture_1}
objects:
  - name: Eye
    components:
      - Camera: {clearColor: [0.05, 0.05, 0.1]}
  - name: HUD
    components:
      - Canvas: {referenceResolution: [1280, 720]}
    children:
      - name: Stick
        components:
          - UIRect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [200, 190], sizeDelta: [240, 240]}
          - Image: {sprite: BenchRing, color: [1, 1, 1, 0.5]}
        children:
          - name: Knob
            components:
              - UIRect: {sizeDelta: [110, 110]}
              - Image: {sprite: Circle, color: [1, 1, 1, 0.8]}
      - name: Stamina
        components:
          - UIRect: {anchorMin: [0, 1], anchorMax: [0, 1], anchoredPosition: [190, -50], sizeDelta: [300, 18]}
          - Image: {color: [0, 1, 0, 1], imageType: Filled, fillMethod: Horizontal}
      - name: Timer
        components:
          - UIRect: {anchorMin: [1, 0], anchorMax: [1, 0], anchoredPosition: [-130, 130], sizeDelta: [120, 120]}
          - Image: {sprite: Circle, color: [0.8, 0.1, 0.1, 0.7], imageType: Filled, fillMethod: Radial360, fillOrigin: Top}
      - name: Picture
        components:
          - UIRect: {anchorMin: [0.5, 1], anchorMax: [0.5, 1], anchoredPosition: [-120, -50], sizeDelta: [44, 44]}
          - Image: {sprite: BenchPicture, preserveAspect: true}
      - name: Counter
        components:
          - UIRect: {anchorMin: [0.5, 1], anchorMax: [0.5, 1], anchoredPosition: [0, -50], sizeDelta: [160, 44]}
          - TextLabel: {text: "0", fontSize: 28, alignment: Left}
      - name: Panel
        components:
          - UIRect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-200, -100]}
          - Image: {color: [0, 0, 0, 0.6]}
        children:
)";
    for (int i = 0; i < kButtons; ++i) {
        // Button 7 falls in column 2, row 1, which the position below turns into (0, 130).
        const int column = i % 5, row = i / 5;
        s += "          - name: Button" + std::to_string(i) + "\n";
        s += "            components:\n";
        // Steps of 210 and 90 around a size of 190 x 70 leave 20 between buttons both ways.
        // Columns run from -420 to 420 and rows from 220 down to -230.
        s += "              - UIRect: {anchoredPosition: [" + std::to_string(-420 + column * 210) + ", " +
             std::to_string(220 - row * 90) + "], sizeDelta: [190, 70]}\n";
        s += "              - Image: {sprite: BenchPanel, color: [0.16, 0.15, 0.15, 0.95]}\n";
        // Buttons 0, 7, 14, 21 and 28 are not interactable, so the panel mixes both states. The
        // std::string is needed because two character pointers cannot be joined with +.
        s += "              - Button: {interactable: " + std::string(i % 7 == 0 ? "false" : "true") + "}\n";
        s += "            children:\n";
        s += "              - name: Label\n";
        s += "                components:\n";
        s += "                  - UIRect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}\n";
        s += "                  - TextLabel: {text: OPTION " + std::to_string(i) + ", fontSize: 24, alignment: Center}\n";
    }
    return s;
}

void BM_DrawInterfaceFrame(benchmark::State& state) {
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    // Waiting for the display's refresh would otherwise set the frame time instead of the drawing.
    options.vsync = false;
    auto window = WindowBackend::create(options);
    // The interface pass is checked as well as the window, because its statistics are read through
    // this pointer after the loop.
    if (!window || !window->ui()) {
        state.SkipWithError("no display or no OpenGL 3.3 context");
        return;
    }
    // Declared after the window so that it is destroyed first, also on the early return below,
    // while the backend it points to still exists.
    Runtime runtime;
    runtime.setBackend(window.get());
    if (!runtime.scenes().loadFromText(hudScene(), "BenchHud")) {
        state.SkipWithError("the interface scene was refused");
        return;
    }
    Scene& scene = *runtime.scene();
    // Looked up once, so the timed frames pay for no path search. The pointers stay usable because
    // the scene is not loaded again during the run.
    Image* stamina = scene.findByPath("HUD/Stamina")->getComponent<Image>();
    Image* timer = scene.findByPath("HUD/Timer")->getComponent<Image>();
    TextLabel* counter = scene.findByPath("HUD/Counter")->getComponent<TextLabel>();

    long long n = 0;
    // Runs before each step, in the warm-up and in the timed loop alike. The count n carries on
    // from one to the other, so the timed frames continue the same sequence.
    auto change = [&] {
        ++n;
        // The bar goes from 0 to 0.99 in 100 steps and the timer from 0 to 59/60 in 60 steps, so
        // the pair of fills repeats every 300 frames.
        stamina->setFillAmount(static_cast<float>(n % 100) / 100.0f);
        timer->setFillAmount(static_cast<float>(n % 60) / 60.0f);
        // The 1000 warm-up frames show each number from 0 to 999 once, so a timed frame never
        // shows one for the first time.
        counter->setNumber(n % 1000);
    };
    // Uploads, text layouts, buffer capacities and shader warm-up.
    for (int i = 0; i < 1000; ++i) {
        change();
        runtime.step(1.0f / 60);
    }
    // Waits for the warm-up's queued drawing, which would otherwise be charged to the first timed
    // frames.
    glFinish();

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        change();
        runtime.step(1.0f / 60);
        // Blocks until the GL has finished the frame, so the time covers the drawing and not only
        // handing over the commands.
        glFinish();
        ++frames;
    }
    const gl::UiStats& s = window->ui()->stats();
    reportAllocations(state, allocations, frames);
    state.counters["ui_draws"] = s.drawCalls;
    state.counters["ui_vertices"] = s.vertices;
    // Labels the result with the renderer's name, since times from different GL implementations
    // are not comparable. The cast is there because glGetString returns unsigned characters.
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Detaches the window before both locals go out of scope.
    runtime.setBackend(nullptr);
}
// Asks for at least 2 s of measuring, which gives millisecond frames enough iterations for a
// steady average.
BENCHMARK(BM_DrawInterfaceFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace gloam::bench

BENCHMARK_MAIN();
