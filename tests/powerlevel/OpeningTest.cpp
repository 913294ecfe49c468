// The level start and end: the opening's 2.28 / 4.28 / 8.28 s steps, the dark start, the
// time perk against the countdown, normal game speed, the 7 + 3 s ending, and the
// flashlight's switch, limits and drain.

#include "PowerLevelTestSupport.h"

#include "platform/animation/StateAnimator.h"
#include "platform/render/Light.h"
#include "platform/ui/CountdownTimer.h"
#include "powerlevel/FlashLight.h"
#include "powerlevel/FUNVentajasClock.h"

#include <fmt/format.h>

#include <cstdlib>

namespace gloam::test {
namespace {

// Two independent sequences start in the same first frame here, one on the canvas and one on the
// cameras, and each test looks at its own half. The initial active and enabled flags matter, since
// the tests expect exactly these states before the first step. The object list must remain the
// last section, because the time perk test appends another entry to this text.
constexpr const char* kOpeningScene = R"(
objects:
  - name: Opening
    components:
      - StarCanvasTimer:
          Script: Countdown
          BlackFade: UI/BlackFade
          BlackFade2: UI/BlackFade2
          timer: UI/Timer
          m_blackWakeUp: UI/WakeUp
          m_cameraWakeUp: Camera
          TextAnimation: UI/Text
      - ChangeLevel1Start: {m_mainCamera: MainCamera, m_secundaryCamera: SecondCamera, m_darkStart: UI/Dark, m_mainGlobalVolume: Volume}
  - {name: Countdown, components: [CountdownTimer: {enabled: false, startSeconds: 300}]}
  - {name: Camera, components: [StateAnimator: {enabled: false, states: [{name: Wake}]}]}
  - {name: MainCamera, active: false}
  - {name: SecondCamera}
  - {name: Volume, active: false}
  - name: UI
    children:
      - {name: Text, components: [StateAnimator: {enabled: false, states: [{name: Show}]}]}
      - {name: BlackFade, active: false}
      - {name: BlackFade2}
      - {name: Timer}
      - {name: WakeUp, active: false}
      - {name: Dark, active: false}
)";

TEST_F(PowerLevelTest, TheOpeningStartsTheCountdownAtTwoPointTwoEightAndWakesThePlayerAtEightPointTwoEight) {
    load(kOpeningScene);
    struct Step {
        double time;
        bool text, countdown, blackFade, blackFade2, timer, wakeUp, camera;
    };
    // The steps come in pairs, the moment itself and one frame earlier. As 2.28 s is 136.8 frames,
    // the wait ends on frame 137, while the row before it stops on frame 136, where nothing may
    // have changed yet. The rows must stay in ascending order, because until() only steps forward
    // and returns at once for a time already past.
    const Step steps[] = {
        {0, false, false, false, true, true, false, false},
        {2.28 - 1.0 / 60, false, false, false, true, true, false, false},
        {2.28, true, true, false, true, true, false, false},
        {4.28 - 1.0 / 60, true, true, false, true, true, false, false},
        {4.28, true, true, true, true, true, false, false},
        {8.28 - 1.0 / 60, true, true, true, true, true, false, false},
        {8.28, true, true, false, false, false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        until(s.time);
        EXPECT_EQ(component<StateAnimator>("UI/Text").enabled(), s.text);
        EXPECT_EQ(component<CountdownTimer>("Countdown").enabled(), s.countdown);
        EXPECT_EQ(active("UI/BlackFade"), s.blackFade);
        EXPECT_EQ(active("UI/BlackFade2"), s.blackFade2);
        EXPECT_EQ(active("UI/Timer"), s.timer);
        EXPECT_EQ(active("UI/WakeUp"), s.wakeUp);
        EXPECT_EQ(component<StateAnimator>("Camera").enabled(), s.camera);
    }
}

TEST_F(PowerLevelTest, TheDarkStartHandsTheViewToTheMainCameraAfterTwoSeconds) {
    load(kOpeningScene);
    // The overlay has to be on after the very first frame, so it is checked before any waiting.
    frames(1);
    EXPECT_TRUE(active("UI/Dark"));
    until(2 - kFrame);
    EXPECT_TRUE(active("SecondCamera"));
    // The frame before the handover must show neither the main camera nor its volume; both have to
    // arrive together in the next one.
    EXPECT_FALSE(active("MainCamera") || active("Volume"));
    until(2);
    EXPECT_TRUE(active("MainCamera") && active("Volume"));
    EXPECT_FALSE(active("SecondCamera"));
    EXPECT_TRUE(active("UI/Dark")) << "the dark overlay stays";
}

// The time perk grants 60 s two seconds into the level, and 60 s more at every MoreTime,
// but only to a countdown that has started by then: one that the opening starts at 2.28 s
// begins from its own start value and the grant is lost.
TEST_F(PowerLevelTest, TheTimePerkAddsSixtySecondsToARunningCountdownOnly) {
    const std::string scene = std::string(kOpeningScene) + R"(
  - name: Perk
    components: [FUNVentajasClock: {m_tiempo: Countdown}]
)";
    {
        SCOPED_TRACE("a countdown running from the start");
        std::string running = scene;
        // The search text includes the start value because the animators in this scene are also
        // written with enabled: false. Only the first 14 characters found, the flag itself, are
        // replaced, so startSeconds keeps its 300.
        running.replace(running.find("enabled: false, startSeconds: 300"), 14, "enabled: true");
        load(running);
        CountdownTimer& countdown = component<CountdownTimer>("Countdown");
        until(2 - kFrame);
        const double before = countdown.secondsLeft;
        EXPECT_NEAR(before, 300 - 2, 2 * kFrame);
        until(2);
        // The earlier reading is one frame old and the countdown has run on since, so the
        // difference is 60 - 1/60, about 59.983 s. The tight tolerance would show a frame counted
        // twice or not at all.
        EXPECT_NEAR(countdown.secondsLeft - before, 60 - kFrame, 1e-4) << "exactly 60 s, less this frame's count";
        // The operation is called once directly and once by name, as a scene event would. No frame
        // passes in between, so the total becomes 3 x 60 s less the same single frame.
        component<FUNVentajasClock>("Perk").MoreTime();
        call("Perk", "FUNVentajasClock", "MoreTime");
        EXPECT_NEAR(countdown.secondsLeft - before, 180 - kFrame, 1e-4);
    }
    {
        SCOPED_TRACE("a countdown the opening starts at 2.28 s");
        load(scene);
        until(3);
        // The countdown has run for 0.72 s by now, so about 299.28 s are left. A grant that
        // survived the start would show up as 60 s too many, far outside the two frames of
        // tolerance.
        EXPECT_NEAR(component<CountdownTimer>("Countdown").secondsLeft, 300 - (3 - 2.28), 2 * kFrame);
    }
}

TEST_F(PowerLevelTest, TimeRealPutsTheGameBackToNormalSpeed) {
    // The speed is set before loading, and the check after load() shows that loading alone does
    // not touch it. The first frame, where the start hooks run, must restore it even though game
    // time is standing still.
    runtime.setTimeScale(0);
    load("objects: [{name: Start, components: [TimeReal]}]");
    EXPECT_EQ(runtime.timeScale(), 0.0f);
    frames(1);
    EXPECT_EQ(runtime.timeScale(), 1.0f);
}

constexpr const char* kEndingScene = R"(
objects:
  - name: Ending
    components:
      - EndDemo: {Anim: TheEnd}
  - {name: TheEnd, components: [StateAnimator: {enabled: false, states: [{name: Roll}]}]}
)";

TEST_F(PowerLevelTest, TheEndingRollsAfterSevenSecondsAndLoadsTheMenuThreeSecondsLater) {
    // The menu scene is found by name through this directory, so the variable has to remain set
    // until the ending has loaded it at 10 s, not just while the inline scene is read.
    setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    load(kEndingScene, "Ending");
    until(7 - kFrame);
    EXPECT_FALSE(component<StateAnimator>("TheEnd").enabled());
    until(7);
    EXPECT_TRUE(component<StateAnimator>("TheEnd").enabled());
    until(10 - kFrame);
    EXPECT_EQ(scene().name(), "Ending");
    until(10);
    EXPECT_EQ(scene().name(), "En_MainMenu");
    unsetenv("GLOAM_ASSETS");
}

TEST_F(PowerLevelTest, AnEndingWithoutItsMenuSceneLogsTheRefusalAndStays) {
    setenv("GLOAM_ASSETS", GLOAM_TEST_FIXTURES "/menu", 1);  // menus, but no En_MainMenu
    load(kEndingScene, "Ending");
    // The half second beyond the 10 s mark gives the ending about thirty more frames in which it
    // could try again. Exactly one log line therefore means one attempt, and the fixture's cleared
    // log keeps lines from earlier tests out of the count.
    until(10.5);
    EXPECT_EQ(scene().name(), "Ending");
    EXPECT_EQ(linesWith("no scene named 'En_MainMenu'"), 1);
    unsetenv("GLOAM_ASSETS");
}

TEST_F(PowerLevelTest, TheFlashlightSwitchWritesItsAnimatorsBool) {
    load(R"(
objects:
  - name: Torch
    components:
      - StateAnimator: {parameters: [{name: FlashLightOff, bool: false}], states: [{name: On}]}
      - FlashLight: {m_myFlashLight: Torch}
)");
    frames(1);
    StateAnimator& anim = component<StateAnimator>("Torch");
    // The bool has the sense of off, so switching off writes true and switching on writes false.
    // It starts as false, so calling the off operation first makes each of the two calls change
    // the value.
    call("Torch", "FlashLight", "FlashLightOff");
    EXPECT_TRUE(anim.getBool("FlashLightOff"));
    call("Torch", "FlashLight", "FlashLightOn");
    EXPECT_FALSE(anim.getBool("FlashLightOff"));
}

// The flashlight's intensity after frames of 0.02 s.
TEST_F(PowerLevelTest, TheFlashlightStaysWithinItsLimitsAndDrainsToItsMinimum) {
    struct Case {
        const char* name;
        float intensity;
        bool drain, enabled;
        float drainRate;
        int ticks;
        float after;
    };
    // Five ticks from 0.504 would reach 0.494, so that row shows the minimum holding. In the
    // disabled row, ten ticks of draining after the clamp to 2 would leave less than 2, so an
    // exact 2 proves that only the clamp ran.
    const Case cases[] = {
        {"above the maximum, not draining: dimmed on the first tick", 3.0f, false, true, 100, 1, 2.0f},
        {"below the minimum: lifted to it", 0.1f, false, true, 100, 1, 0.5f},
        {"draining at 100: 0.002 a tick", 1.0f, true, true, 100, 1, 0.998f},
        {"draining at 100, ten ticks", 1.0f, true, true, 100, 10, 0.98f},
        {"drained down: held at the minimum", 0.504f, true, true, 100, 5, 0.5f},
        {"a disabled light does not drain but is clamped", 3.0f, true, false, 100, 10, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Doubled braces come out as literal ones in the scene text, and the single pairs are
        // filled in the order of the arguments: intensity, enabled, drain, rate. That order
        // differs from the struct's, where drain comes before enabled. Bools are printed as true
        // and false.
        load(fmt::format(R"(
objects:
  - name: Torch
    components:
      - Light: {{type: Spot, intensity: {}, enabled: {}}}
      - FlashLightDie: {{m_light: Other, drainOverTime: {}, maxbrightness: 2, minbrightness: 0.5, drainRate: {}}}
  - {{name: Other, components: [Light: {{intensity: 7}}]}}
)",
                         c.intensity, c.enabled, c.drain, c.drainRate));
        // Steps of 0.02 s are taken directly instead of through frames(), because the expected
        // values assume that length. The first step already counts as a tick, although the start
        // hooks run in it as well.
        for (int i = 0; i < c.ticks; ++i) runtime.step(0.02f);
        EXPECT_NEAR(component<Light>("Torch").intensity, c.after, 1e-5);
        EXPECT_EQ(component<Light>("Other").intensity, 7.0f) << "the light on its own object replaces the scene's";
    }
}

}  // namespace
}  // namespace gloam::test
