// The cost of one frame of interface routing on a level's HUD (a stick being dragged, a
// second finger resting on a touch field, the mouse hovering), and the heap allocations a
// steady-state frame makes (the target is 0).

#include "CountingAllocator.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

#include <benchmark/benchmark.h>

namespace gloam::bench {

// Moves its knob with the finger, as the on-screen stick does.
class BenchStick : public Component {
    GLOAM_COMPONENT(BenchStick)
public:
    Vec2 value{0.0f};
    void onPointerDown(const PointerEvent& e) override { onDrag(e); }
    void onDrag(const PointerEvent& e) override {
        UIRect* base = getComponent<UIRect>();
        Vec2 local;
        if (!base->screenToLocal(e.position, local)) return;
        value = local / base->size();
        if (UIRect* knob = transform().child(0)->sceneObject().getComponent<UIRect>())
            knob->setAnchoredPosition(value * base->size() * 0.5f);
    }
    void onPointerUp(const PointerEvent&) override { value = Vec2(0.0f); }
};

GLOAM_COMPONENT_BEGIN(BenchStick)
t.state("value", &BenchStick::value);
GLOAM_COMPONENT_END

UIRect& element(Scene& scene, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    SceneObject& o = scene.createObject("E", &parent);
    auto* r = o.addComponent<UIRect>();
    r->setAnchors(anchor, anchor);
    r->setSizeDelta(size);
    r->setAnchoredPosition(position);
    o.addComponent<Image>();
    return *r;
}

static void BM_InterfaceFrameWithADraggedStick(benchmark::State& state) {
    Runtime runtime;
    runtime.input().setScreenSize(Vec2(2340, 1080));
    Scene& scene = runtime.scenes().loadEmpty("bench");
    SceneObject& hud = scene.createObject("HUD");
    hud.addComponent<Canvas>();
    UIRect& stick = element(scene, hud.transform(), Vec2(0), Vec2(200, 200), Vec2(300, 300));
    stick.sceneObject().addComponent<BenchStick>();
    element(scene, stick.transform(), Vec2(0.5f), Vec2(0), Vec2(100, 100));
    element(scene, hud.transform(), Vec2(1, 0), Vec2(-400, 300), Vec2(700, 500));  // the look field
    // Buttons, counters and panels: 40 more elements in rows along the top.
    for (int i = 0; i < 40; ++i) {
        UIRect& e = element(scene, hud.transform(), Vec2(0, 1), Vec2(60 + 90 * (i % 13), -60 - 90 * (i / 13)), Vec2(80, 80));
        scene.createObject("Count", &e.transform()).addComponent<TextLabel>()->setNumber(i);
    }
    Input& in = runtime.input();
    in.touchDown(0, Vec2(330, 330));
    in.touchDown(1, Vec2(1900, 500));
    in.setMousePosition(Vec2(1200, 900));
    for (int i = 0; i < 120; ++i) runtime.step(1.0f / 60);  // warm up: starts, capacities

    uint64_t frames = 0;
    AllocationScope allocations;
    for (auto _ : state) {
        const float t = static_cast<float>(frames % 60) / 60.0f;
        in.touchMove(0, Vec2(330 + 200 * t, 330 + 100 * t));
        runtime.step(1.0f / 60);
        ++frames;
    }
    reportAllocations(state, allocations, frames);
}
BENCHMARK(BM_InterfaceFrameWithADraggedStick)->Unit(benchmark::kMicrosecond);

}  // namespace gloam::bench

BENCHMARK_MAIN();
