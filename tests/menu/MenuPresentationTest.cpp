/*
 * Steps small scenes written as inline YAML one sixtieth of a second at a time and checks when the
 * menu's pictures, lamps, panel, splash and music change. The flight tests build their scene with
 * flightScene, play it in a Runtime of their own and let watchFlights turn the playing flag of
 * each picture into a list of start times, whose gaps they measure. The other tests use the
 * fixture's runtime and look just before and just after a change is due, or time the spans between
 * changes.
 */
#include "MenuTestSupport.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/scene/EventList.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace gloam::test {
namespace {

using MenuPresentationTest = MenuTest;

// Pictures whose fly clip (1.5 s) is shorter than a flight (2 s), so each start of the
// clip is seen as it turns from stopped to playing.
std::string flightScene(int pictures) {
    // Two pieces of YAML grow together: list fills the m_pictures sequence and objects holds the
    // children it points at. For two pictures, list becomes "Pictures/P0, Pictures/P1". The six
    // leading spaces in objects must stay deeper than the "children:" key they end up under.
    std::string list, objects;
    for (int i = 0; i < pictures; ++i) {
        list += fmt::format("{}Pictures/P{}", i ? ", " : "", i);
        objects += fmt::format("      - {{name: P{}, components: [{{ClipAnimator: {{clips: [Fly], playAutomatically: false}}}}]}}\n", i);
    }
    // fmt reads doubled braces as literal ones, so the two single pairs are the only slots: first
    // the paths, then the child objects.
    return fmt::format(R"(
animations:
  - {{name: Fly, length: 1.5, tracks: [{{path: "", property: position, keys: [[0, -8, 2, 4], [1.5, 8, 2, 4]]}}]}}
objects:
  - name: Pictures
    components:
      - MainMenuCutscene: {{m_pictures: [{}], m_flyAnim: Fly, m_idleAnim: Idle, m_flyTime: 2}}
    children:
{})",
                       list, objects);
}

struct Flight {
    int picture;
    // Read after the step that first showed the clip playing, so it is the end of that frame and
    // not the exact start.
    double at;  // scaled seconds
};

// Records a flight each time a picture's Fly clip goes from not playing to playing between two
// frames. The flights come out in time order, and by picture index within one frame. The scene
// must already hold Pictures/P0 up to the last index and must stay loaded, because the animators
// are looked up once and kept as plain pointers.
std::vector<Flight> watchFlights(MenuTest& t, Runtime& runtime, int pictures, float seconds) {
    std::vector<ClipAnimator*> animators;
    for (int i = 0; i < pictures; ++i)
        animators.push_back(runtime.scene()->findByPath("Pictures/P" + std::to_string(i))->getComponent<ClipAnimator>());
    // Starting from false makes a clip that already plays after the first step count as a flight.
    std::vector<bool> was(static_cast<size_t>(pictures), false);
    std::vector<Flight> flights;
    // Rounded, because a product just under a whole number would lose a frame when cut to int; 90
    // s gives 5400 frames.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
        runtime.step(1.0f / 60.0f);
        for (int i = 0; i < pictures; ++i) {
            const bool playing = animators[static_cast<size_t>(i)]->isPlaying("Fly");
            if (playing && !was[static_cast<size_t>(i)]) flights.push_back({i, runtime.time().time});
            was[static_cast<size_t>(i)] = playing;
        }
    }
    (void)t;
    return flights;
}

// Three frames late (0.050 s) still passes and four (0.067 s) does not.
constexpr double kFrameTolerance = 3.5 / 60.0;  // the routine, the next tick, the clip's own frame

TEST_F(MenuPresentationTest, ThreePicturesFlyInOrderWithWholeSecondPausesExceptAfterTheLast) {
    // The pauses are random, so the same rules are checked for several fixed seeds, which also
    // keeps a failure repeatable.
    for (uint64_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        // Inside this block the name run is this Runtime and hides the fixture's run(seconds).
        Runtime run({.dataDir = "", .seed = seed});
        std::vector<DocError> errors;
        ASSERT_TRUE(run.scenes().loadFromText(flightScene(3), "Flights", &errors));
        // The slowest round is three flights of 2 s and two pauses of 5 s, about 16 s, so 90 s
        // holds at least five rounds, well over the nine flights asked for below.
        const std::vector<Flight> flights = watchFlights(*this, run, 3, 90.0f);
        ASSERT_GE(flights.size(), 9u);
        EXPECT_LT(flights[0].at, 0.05) << "the first picture flies at the first tick";
        std::set<long> pauses;
        // Each flight is measured against the next one, so the last flight seen has no pause to
        // check.
        for (size_t k = 0; k + 1 < flights.size(); ++k) {
            SCOPED_TRACE(fmt::format("flight {} of picture {} at {:.3f}", k, flights[k].picture, flights[k].at));
            EXPECT_EQ(flights[k].picture, static_cast<int>(k % 3));
            // Starts are 2 s of flight plus the pause apart: starts at 1.000 and 6.017 leave
            // 3.017, which counts as a 3 s pause that came one frame late.
            const double pause = flights[k + 1].at - flights[k].at - 2.0;
            if (flights[k].picture == 2) {
                EXPECT_GE(pause, 0.0);
                EXPECT_LT(pause, kFrameTolerance) << "picture 0 follows the last one at once";
                // Skips the whole-second checks and keeps this near-zero pause out of the set,
                // where it would count as a drawn value.
                continue;
            }
            // Rounding finds the nearest second and the bounds below then allow lateness only: 2.9
            // rounds to 3 but fails as too early. The 1e-6 absorbs floating-point error.
            const long whole = std::lround(pause);
            EXPECT_GE(whole, 1);
            EXPECT_LE(whole, 5);
            EXPECT_GE(pause, static_cast<double>(whole) - 1e-6);
            EXPECT_LT(pause, whole + kFrameTolerance) << "a whole number of seconds";
            pauses.insert(whole);
        }
        // Nine flights give at least six pauses after pictures 0 and 1, and two of them must
        // differ.
        EXPECT_GE(pauses.size(), 2u) << "the pauses are drawn, not fixed";
    }
}

TEST_F(MenuPresentationTest, OnePictureFliesAgainRightAfterEachFlight) {
    Runtime run;
    std::vector<DocError> errors;
    ASSERT_TRUE(run.scenes().loadFromText(flightScene(1), "Flights", &errors));
    const std::vector<Flight> flights = watchFlights(*this, run, 1, 20.0f);
    ASSERT_GE(flights.size(), 9u);
    for (size_t k = 0; k + 1 < flights.size(); ++k) {
        // Measured from start to start, so the 2 s flight is still included here.
        const double gap = flights[k + 1].at - flights[k].at;
        EXPECT_GE(gap, 2.0 - 1e-6) << k;
        EXPECT_LT(gap, 2.0 + kFrameTolerance) << k;
    }
}

TEST_F(MenuPresentationTest, AnEmptyPictureListStopsTheFlightsWithOneLine) {
    loadText(R"(
objects:
  - name: Pictures
    components:
      - MainMenuCutscene: {m_flyAnim: Fly, m_flyTime: 2}
)");
    // 180 frames, so a message repeated on each tick would push the count far above one.
    run(3.0f);
    int lines = 0;
    for (const std::string& line : log::recent()) lines += line.find("reference 'm_pictures'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// On and off spans of the lamp, in seconds, as a frame-by-frame watch sees them.
TEST_F(MenuPresentationTest, TheLampFlickersFourOnThenOffOneOnOffFourOnOverAndOver) {
    loadText(R"(
sounds:
  - {name: Buzz, synth: lamp_buzz}
objects:
  - name: Flicker
    components:
      - LoopLampMenu: {Lamp: Lamp, SoundLamp: Lamp/Buzz}
  - name: Lamp
    children:
      - name: Buzz
        components:
          - SoundEmitter: {clip: Buzz, loop: true, playOnEnable: true}
)");
    auto& buzz = *object("Lamp/Buzz").getComponent<SoundEmitter>();
    std::vector<std::pair<bool, double>> spans;  // lamp on?, length
    bool on = true;
    double since = 0;
    // 22 s covers the first 4 s and three full cycles of 5.4 s, which end at 20.2 s.
    for (int f = 0; f < 60 * 22; ++f) {
        frames(1);
        const bool lit = object("Lamp").activeSelf();
        EXPECT_EQ(buzz.isPlaying(), lit) << "the buzz goes with the light, at " << runtime.time().time;
        if (lit != on) {
            // A span is stored when it ends, under the state the lamp had during it; the one still
            // running at the end of the watch is dropped.
            spans.push_back({on, runtime.time().time - since});
            since = runtime.time().time;
            on = lit;
        }
    }
    // Begins with an off span because the opening 4 s are checked apart from the cycle.
    const std::vector<std::pair<bool, double>> cycle{{false, 0.2}, {true, 1.0}, {false, 0.2}, {true, 4.0}};
    ASSERT_GE(spans.size(), 9u);
    EXPECT_TRUE(spans[0].first);
    EXPECT_NEAR(spans[0].second, 4.0, 1.5 / 60);
    for (size_t k = 1; k < spans.size(); ++k) {
        // Span 0 lies outside the cycle, hence k - 1: spans 1 and 5 both compare with the first
        // entry, off for 0.2 s.
        const auto& want = cycle[(k - 1) % cycle.size()];
        EXPECT_EQ(spans[k].first, want.first) << k;
        EXPECT_NEAR(spans[k].second, want.second, 1.5 / 60) << k;
    }
}

// The timed pieces of a menu: the panel animation, the splash and the lamps, the music.
TEST_F(MenuPresentationTest, PanelSplashLampsAndMusicComeInTheirOrder) {
    loadText(R"(
sounds:
  - {name: Sting, length: 5}
  - {name: Theme, length: 12}
objects:
  - name: Menu
    components:
      - MenuLights: {Lamp1: Lamps/L1, Lamp2: Lamps/L2, Lamp3: Lamps/L3, Lamp4: Lamps/L4, Splash: Splash}
      - CanvasMenuAnim: {Anim: Panel}
      - MusicLoopMenu: {SplashSound: Sounds/Splash, MainMenuMusic: Sounds/Music}
      - MainMenuSettings1: {m_playAnim: Panel}
  - name: Splash
    components:
      - Image: {}
  - name: Panel
    components:
      - StateAnimator: {parameters: [{name: Play, bool: false}], enabled: false}
  - name: Lamps
    children:
      - {name: L1}
      - {name: L2, active: false}
      - {name: L3, active: false}
      - {name: L4, active: false}
  - name: Sounds
    children:
      - {name: Splash, components: [{SoundEmitter: {clip: Sting, playOnEnable: true}}]}
      - {name: Music, components: [{SoundEmitter: {clip: Theme, loop: true, playOnEnable: true, enabled: false}}]}
)");
    auto& panel = *object("Panel").getComponent<StateAnimator>();
    auto& music = *object("Sounds/Music").getComponent<SoundEmitter>();
    auto& splash = *object("Splash").getComponent<Image>();
    // One digit each for L2, L3 and L4, so "110" means that L4 is still dark. L1 starts lit and is
    // checked separately at the end.
    auto lamps = [&] {
        std::string s;
        for (const char* l : {"L2", "L3", "L4"}) s += object(std::string("Lamps/") + l).activeSelf() ? '1' : '0';
        return s;
    };
    // The runs add up, and the checks fall at 1.9, 2.1, 4.9, 5.1, 7.9, 8.1, 15.9, 16.15, 16.45 and
    // 16.75 s. Changing one length shifts all the later checks.
    run(1.9f);
    EXPECT_FALSE(panel.enabled());
    run(0.2f);
    EXPECT_TRUE(panel.enabled()) << "2 s";
    run(2.8f);
    EXPECT_FALSE(music.enabled());
    run(0.2f);
    EXPECT_TRUE(music.isPlaying()) << "once the 5 s splash sound has ended";
    run(2.8f);
    EXPECT_TRUE(splash.enabled());
    run(0.2f);
    EXPECT_FALSE(splash.enabled()) << "8 s";
    run(7.8f);
    EXPECT_EQ(lamps(), "000");
    run(0.25f);
    EXPECT_EQ(lamps(), "100") << "16 s";
    run(0.3f);
    EXPECT_EQ(lamps(), "110") << "16.3 s";
    run(0.3f);
    EXPECT_EQ(lamps(), "111") << "16.6 s";
    EXPECT_TRUE(object("Lamps/L1").activeSelf());

    // Found through the registry by its type name, so the test needs no header of that component.
    auto& settings = *object("Menu").getComponent(*Registry::instance().find("MainMenuSettings1"));
    invokeByName(settings.sceneObject(), "MainMenuSettings1", "PlayAnim", nullptr);
    EXPECT_TRUE(panel.getBool("Play"));
    invokeByName(settings.sceneObject(), "MainMenuSettings1", "PlayAnimBack", nullptr);
    EXPECT_FALSE(panel.getBool("Play"));
}

}  // namespace
}  // namespace gloam::test
