/*
 * Checks components that wait for a time, poll another component's state or react to pointer
 * buttons. Time moves only when a test steps frames of 1/60 s, so the checks sit about 0.1 s
 * either side of the moment a change is due. Scenes used with several settings are text templates
 * whose placeholder is filled in before loading. Tests that loop over cases build a new run time
 * for each one, so no clock, object or button state carries over.
 */
#include "BehaviourTestSupport.h"

#include "behaviours/CamerasSwitcher.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/render/PostProcessor.h"

#include <fmt/format.h>

#include <cstdlib>

namespace gloam::test {
namespace {

using TimedTest = BehaviourTest;

// run() counts frames of real time whatever the time scale is, so frames stepped at scale 0 pass
// without adding game time. The paused case plays 1.0 s, stands still for 2.0 s and plays 1.9 s
// more: 4.9 s real but 2.9 s of play, and the object must still be there. The last 0.2 s takes
// both cases to 3.1 s.
TEST_F(TimedTest, DestroyDelayCountsGameTimeSoAPauseAddsToIt) {
    struct Case {
        float pauseAt;   // seconds of play before the pause, or -1 for none
        float pauseFor;  // real seconds paused
    };
    for (const Case& c : {Case{-1, 0}, Case{1.0f, 2.0f}}) {
        SCOPED_TRACE(fmt::format("paused {} s", c.pauseFor));
        runtime = std::make_unique<Runtime>();
        loadText(R"(
objects:
  - name: Smoke
    components:
      - DestroyDelay: {destroyDelay: 3}
)");
        if (c.pauseAt >= 0) {
            run(c.pauseAt);
            runtime->setTimeScale(0);
            run(c.pauseFor);
            runtime->setTimeScale(1);
            run(3.0f - 0.1f - c.pauseAt);
        } else {
            run(2.9f);
        }
        EXPECT_NE(scene().findObject("Smoke"), nullptr) << "still there just before 3 s of play";
        run(0.2f);
        EXPECT_EQ(scene().findObject("Smoke"), nullptr) << "gone just after 3 s of play";
    }
}

// Second has playOnEnable set but starts disabled, so enabling it is enough to start its sound.
// The placeholder decides whether First plays from the start.
const char* kMusicScene = R"(
sounds:
  - {name: Intro, length: 2}
  - {name: Theme, length: 5}
objects:
  - name: Music
    components:
      - LoopMusicLevels: {m_loopMusic1: Music/First, m_loopMusic2: Music/Second}
    children:
      - name: First
        components:
          - SoundEmitter: {clip: Intro, loop: true, playOnEnable: %s}
      - name: Second
        components:
          - SoundEmitter: {clip: Theme, loop: true, playOnEnable: true, enabled: false}
)";

std::string musicScene(bool firstPlays) {
    std::string s = kMusicScene;
    s.replace(s.find("%s"), 2, firstPlays ? "true" : "false");
    return s;
}

TEST_F(TimedTest, TheFirstMusicPlaysOnceThenTheSecondTakesOverAndLoops) {
    loadText(musicScene(true));
    auto& first = component<SoundEmitter>("Music/First");
    auto& second = component<SoundEmitter>("Music/Second");
    frames(1);
    EXPECT_FALSE(first.loop) << "looping is switched off before the first frame";
    // One frame plus 114 is about 1.92 s, just inside the 2 s Intro; the next 12 frames end at
    // about 2.12 s, just past it.
    run(1.9f);
    EXPECT_TRUE(first.isPlaying());
    EXPECT_FALSE(second.enabled());
    run(0.2f);
    EXPECT_FALSE(first.isPlaying()) << "played once";
    EXPECT_TRUE(second.enabled());
    EXPECT_TRUE(second.isPlaying());
    // Longer than the 5 s Theme, so a sound that did not loop would have ended by now.
    run(6.0f);
    EXPECT_TRUE(second.isPlaying()) << "the second music loops as its settings say";
    EXPECT_FALSE(first.isPlaying());
}

TEST_F(TimedTest, AFirstMusicThatIsNotPlayingStartsTheSecondAtTheFirstTick) {
    loadText(musicScene(false));
    frames(1);
    EXPECT_TRUE(component<SoundEmitter>("Music/Second").isPlaying());
}

// The card's sound and animation start disabled and the card itself inactive, so each of the three
// shows on its own whether the hand-out has happened. The 3 s announcement is bracketed by checks
// at 2.9 s and 3.1 s.
TEST_F(TimedTest, TheDispenserHandsOutItsCardOnceTheAnnouncementHasEnded) {
    loadText(R"(
sounds:
  - {name: Announcement, length: 3}
  - {name: CardOut, length: 0.5}
objects:
  - name: Dispenser
    components:
      - Dispenser: {m_audioSpeaker: Dispenser/Speaker, m_audioCard: Dispenser/Slot, m_animacionCard: Dispenser/Slot, m_interactCard: Dispenser/Card}
    children:
      - name: Speaker
        components:
          - SoundEmitter: {clip: Announcement, playOnEnable: true}
      - name: Slot
        components:
          - SoundEmitter: {clip: CardOut, playOnEnable: true, enabled: false}
          - StateAnimator: {enabled: false}
      - {name: Card, active: false}
)");
    auto& cardSound = component<SoundEmitter>("Dispenser/Slot");
    auto& cardAnimation = component<StateAnimator>("Dispenser/Slot");
    run(2.9f);
    EXPECT_FALSE(cardSound.enabled());
    EXPECT_FALSE(cardAnimation.enabled());
    EXPECT_FALSE(object("Dispenser/Card").activeSelf());
    run(0.2f);
    EXPECT_TRUE(cardAnimation.enabled());
    EXPECT_TRUE(cardSound.isPlaying());
    EXPECT_TRUE(object("Dispenser/Card").activeSelf());
    // Later ticks change nothing: the card sound is not started over.
    run(0.3f);
    // The sound began at about 3.0 s and it is now 3.4 s, so it should be some 0.4 s in. Starting
    // it over on each tick would hold its time near zero.
    EXPECT_GT(cardSound.time(), 0.25f);
    run(0.5f);
    EXPECT_FALSE(cardSound.isPlaying()) << "played once";
    // The emitter stays enabled after its clip has run out, so enabled() alone does not tell
    // whether it is sounding.
    EXPECT_TRUE(cardSound.enabled());
}

TEST_F(TimedTest, AnEmptyReferenceInAPolledComponentIsReportedOnceNotEveryFrame) {
    loadText(R"(
objects:
  - name: Jukebox
    components:
      - LoopMusicLevels
)");
    // About 60 ticks meet the same empty reference, yet one line is expected. The count starts
    // from nothing because SetUp clears the recent log.
    run(1.0f);
    EXPECT_EQ(loggedCount("reference 'm_loopMusic1'"), 1);
    EXPECT_EQ(loggedCount("reference 'm_loopMusic2'"), 0) << "the tick stops at the first empty step";
}

// Both switchers share one object, so a press of either button also shows that the other component
// ignores it.
const char* kSwitchScene = R"(
objects:
  - name: Monitors
    components:
      - CamerasSwitcher: {index: %d}
      - PostProcessor: {}
      - PostProcessingSwitcher
    children:
      - {name: Cam0}
      - {name: Cam1}
      - {name: Cam2}
)";

class SwitcherTest : public BehaviourTest {
protected:
    void load(int index) {
        std::string s = kSwitchScene;
        s.replace(s.find("%d"), 2, std::to_string(index));
        loadText(s);
    }
    // Joins the names of all active children in child order. Two cameras shown at once would give
    // a text such as Cam0Cam1 and fail the comparison with a single name.
    std::string shown() {
        std::string out;
        for (Transform* c : object("Monitors").transform().children())
            if (c->sceneObject().activeSelf()) out += c->sceneObject().name();
        return out;
    }
};

TEST_F(SwitcherTest, TheSecondaryButtonStepsThroughTheChildrenAndWrapsToTheFirst) {
    load(2);
    frames(1);
    EXPECT_EQ(shown(), "Cam2") << "only the child numbered index before the first frame";
    // Index 2 is the last of three children, so the step wraps to 0 instead of reaching 3.
    press(1);
    EXPECT_EQ(shown(), "Cam0");
    EXPECT_EQ(component<CamerasSwitcher>("Monitors").index, 0);
    press(1);
    EXPECT_EQ(shown(), "Cam1");
    press(0);
    EXPECT_EQ(shown(), "Cam1") << "the primary button is the image effect's";
}

TEST_F(SwitcherTest, AnIndexOutsideTheChildrenShowsNoneUntilTheNextPress) {
    for (int index : {-4, 7}) {
        SCOPED_TRACE(index);
        runtime = std::make_unique<Runtime>();
        load(index);
        frames(1);
        EXPECT_EQ(shown(), "");
        press(1);
        // Which child comes next is left open; it only has to be one of the three, and the child
        // shown has to match the stored index.
        const int next = component<CamerasSwitcher>("Monitors").index;
        EXPECT_TRUE(next >= 0 && next < 3) << next;
        EXPECT_EQ(shown(), "Cam" + std::to_string(next));
    }
}

TEST_F(SwitcherTest, WithoutChildrenAPressSwitchesNothing) {
    loadText(R"(
objects:
  - name: Monitors
    components:
      - CamerasSwitcher: {index: 0}
)");
    frames(1);
    press(1);
    EXPECT_EQ(component<CamerasSwitcher>("Monitors").index, 0);
}

TEST_F(SwitcherTest, ThePrimaryButtonFlipsTheImageEffectOnItsObject) {
    load(0);
    auto& effect = component<PostProcessor>("Monitors");
    frames(1);
    ASSERT_TRUE(effect.enabled());
    press(0);
    EXPECT_FALSE(effect.enabled());
    // press() releases the button after its frame without stepping again, so the release is first
    // seen in these frames.
    frames(3);
    EXPECT_FALSE(effect.enabled()) << "a held or released button flips nothing";
    press(0);
    EXPECT_TRUE(effect.enabled());
}

}  // namespace
}  // namespace gloam::test
