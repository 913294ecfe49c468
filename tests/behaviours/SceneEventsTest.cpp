/*
 * Checks components that act at scene start, on an animation clip's event or on a call by method
 * name. Scenes are written inline as YAML, loaded into a run time and stepped by whole frames
 * before their effects are read. Objects are looked up afresh for the checks, because a step may
 * have destroyed them or replaced the whole scene.
 */
#include "BehaviourTestSupport.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

#include <cstdlib>

namespace gloam::test {
namespace {

using SceneEventsTest = BehaviourTest;

TEST_F(SceneEventsTest, StartComponentsActBeforeTheFirstFrameTick) {
    loadText(R"(
sounds:
  - {name: Hum, length: 4}
objects:
  - {name: Hidden, active: false}
  - {name: Doomed}
  - name: Radio
    components:
      - SoundEmitter: {clip: Hum, playOnEnable: true, enabled: false}
  - name: Director
    components:
      - ActGO: {m_GO: Hidden}
      - DestroyGO: {m_GO: Doomed}
      - PScriptSound1: {m_audio: Radio}
)");
    frames(1);
    EXPECT_TRUE(object("Hidden").activeSelf());
    EXPECT_EQ(scene().findObject("Doomed"), nullptr);
    EXPECT_TRUE(component<SoundEmitter>("Radio").isPlaying());
}

TEST_F(SceneEventsTest, AClipEventRunsTheEventListWithItsArguments) {
    loadText(R"(
animations:
  - {name: Swing, length: 1, events: [{time: 0.5, name: MyNewAnimationEvent}]}
sounds:
  - {name: Bang, length: 1}
objects:
  - {name: Lamp, active: false}
  - name: Speaker
    components:
      - SoundEmitter: {clip: Bang}
  - name: Door
    components:
      - ClipAnimator: {clip: Swing}
      - AnimationEvent:
          m_Event:
            - {target: Lamp, call: SetActive, arg: true}
            - {target: Speaker, component: SoundEmitter, call: Play}
)");
    // The event sits at 0.5 s of a 1 s clip: 24 frames stop at 0.4 s, before it, and 12 more reach
    // 0.6 s, past it but short of the clip's end.
    run(0.4f);
    EXPECT_FALSE(object("Lamp").activeSelf());
    run(0.2f);
    EXPECT_TRUE(object("Lamp").activeSelf());
    EXPECT_TRUE(component<SoundEmitter>("Speaker").isPlaying());
}

const char* kScare = R"(
objects:
  - name: Scare
    components:
      - PScriptFun: {m_GO1: A, m_GO2: B, m_GO3: %s, m_GO4: D}
  - {name: A}
  - {name: B}
  - {name: C}
  - {name: D}
)";

TEST_F(SceneEventsTest, EliminarAnimacionesDestroysInOrderAndStopsAtAnEmptyReference) {
    struct Case {
        const char* third;
        const char* left;
    };
    // With C in the third slot all four objects go and nothing is left. With null there the method
    // stops after A and B, so D survives too, although its own reference is set.
    for (const Case& c : {Case{"C", ""}, Case{"null", "CD"}}) {
        SCOPED_TRACE(c.third);
        runtime = std::make_unique<Runtime>();
        std::string yaml = kScare;
        yaml.replace(yaml.find("%s"), 2, c.third);
        loadText(yaml);
        frames(1);
        invokeByName(object("Scare"), "PScriptFun", "EliminarAnimaciones", nullptr);
        frames(1);
        std::string left;
        for (const char* name : {"A", "B", "C", "D"})
            if (scene().findObject(name)) left += name;
        EXPECT_EQ(left, c.left);
        EXPECT_NE(scene().findObject("Scare"), nullptr);
    }
    // This is still the run time of the last case, in which Scare outlived the first call.
    invokeByName(object("Scare"), "PScriptFun", "AutoDestruir", nullptr);
    frames(1);
    EXPECT_EQ(scene().findObject("Scare"), nullptr);
}

TEST_F(SceneEventsTest, TestScriptReplacesTheSceneWithPreLevel1) {
    // Has to be set before the frame in which TestScript runs; it is cleared again so that later
    // tests in the same process do not inherit it.
    setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    loadText(R"(
objects:
  - name: Test
    components:
      - TestScript
)");
    frames(1);
    unsetenv("GLOAM_ASSETS");
    EXPECT_EQ(scene().name(), "PreLevel1");
}

}  // namespace
}  // namespace gloam::test
