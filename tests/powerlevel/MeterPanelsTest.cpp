// The meter panels: the short view rays that show the on-screen buttons, the lamp panel's
// 1 + 50 s and 1 + 20 s sequences and the clock panel's 0.5 + 60 s clocks with the result
// lamp that turns green while both tick.

#include "PowerLevelTestSupport.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/ui/Button.h"
#include "powerlevel/MedidorButtons.h"
#include "powerlevel/MedidorLights.h"

namespace gloam::test {
namespace {

// The eye at the origin carries both view checks; switches and a wall half a metre away
// in four directions.
constexpr const char* kViewScene = R"(
objects:
  - name: Eye
    components:
      - RaycastDetection: {CanvasFoco1: UI/Foco1, CanvasFoco2: UI/Foco2}
      - RaycastDetection1: {Button1: UI/Button1, Button2: UI/Button2}
  - {name: Lamp1Switch, tag: Foco1, position: [0, 0, 0.5], components: [BoxCollider: {size: [0.1, 0.1, 0.1]}]}
  - {name: Wall, position: [0.5, 0, 0], components: [BoxCollider: {size: [0.1, 2, 2]}]}
  - {name: Lamp2Switch, tag: Foco2, position: [0, 0, -0.5], components: [BoxCollider: {size: [0.1, 0.1, 0.1]}]}
  - {name: ClockSwitch, tag: Button1, position: [-0.5, 0, 0], components: [BoxCollider: {size: [0.1, 0.1, 0.1]}]}
  - name: UI
    children:
      - {name: Foco1, active: false}
      - {name: Foco2, active: false}
      - {name: Button1, active: false}
      - {name: Button2, active: false}
)";

// The rows of this test form one continuous walk: the scene is loaded once, so whatever a look
// switches on is still on when the next row starts. That is how the rule in the name gets checked,
// because the wall row expects the first button to stay on although its switch is no longer hit.
// Reordering the rows changes the right answers.
TEST_F(PowerLevelTest, AButtonShowsWhileItsSwitchIsInViewAndGoesOnlyWhenTheRayHitsNothing) {
    load(kViewScene);
    struct Look {
        const char* what;
        Vec3 euler;
        float lamp1SwitchAt;
        bool foco1, foco2, button1;
    };
    // The last two rows measure the ray's reach. The switch is a cube 0.1 wide, so with its centre
    // at 0.8 its near face is 0.75 away and must be missed, while at 0.7 the face is 0.65 away and
    // must be hit. Both depend on the open space row before them, which clears the buttons;
    // without it the 0.75 row would still show a button left on earlier.
    const Look looks[] = {
        {"the first lamp switch", {0, 0, 0}, 0.5f, true, false, false},
        {"a wall, after the switch", {0, 90, 0}, 0.5f, true, false, false},
        {"the second lamp switch", {0, 180, 0}, 0.5f, true, true, false},
        {"the clock switch", {0, 270, 0}, 0.5f, true, true, true},
        {"open space", {-90, 0, 0}, 0.5f, false, false, false},
        {"the first lamp switch from 0.75", {0, 0, 0}, 0.8f, false, false, false},
        {"the first lamp switch from 0.65", {0, 0, 0}, 0.7f, true, false, false},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        object("Eye").transform().setEulerAngles(l.euler);
        object("Lamp1Switch").transform().setPosition(Vec3(0, 0, l.lamp1SwitchAt));
        // Reading after two frames leaves open whether a button changes in the first frame after
        // the turn or in the second.
        frames(2);
        EXPECT_EQ(active("UI/Foco1"), l.foco1);
        EXPECT_EQ(active("UI/Foco2"), l.foco2);
        EXPECT_EQ(active("UI/Button1"), l.button1);
        // No object in the scene carries the tag Button2, so this button has to stay hidden in
        // every row, including those where its neighbours appear.
        EXPECT_FALSE(active("UI/Button2"));
    }
}

// The click lasts only 0.2 s, far less than either sequence. An emitter found playing at a checked
// moment must therefore have been started just before it, not left over from the press.
constexpr const char* kLampPanelScene = R"(
sounds:
  - {name: Click, length: 0.2}
objects:
  - name: Panel
    components:
      - MedidorLights:
          CanvasLuz1: UI/Luz1
          CanvasLuz2: UI/Luz2
          Luz1: Sounds/On1
          Luz2: Sounds/On2
          Luz1OFF: Sounds/Off1
          Luz2OFF: Sounds/Off2
          Light1: Lamps/Light1
          Light2: Lamps/Light2
          Light3: Lamps/Light3
  - name: UI
    components: [Canvas]
    children:
      - {name: Luz1, components: [UIRect, Button]}
      - {name: Luz2, components: [UIRect, Button]}
  - name: Sounds
    children:
      - {name: On1, components: [SoundEmitter: {clip: Click}]}
      - {name: On2, components: [SoundEmitter: {clip: Click}]}
      - {name: Off1, components: [SoundEmitter: {clip: Click}]}
      - {name: Off2, components: [SoundEmitter: {clip: Click}]}
  - name: Lamps
    children:
      - {name: Light1, active: false}
      - {name: Light2, active: false}
      - {name: Light3, active: false}
)";

TEST_F(PowerLevelTest, ALampButtonLocksForItsSequenceAndItsLampsBurnFromSecondOne) {
    // The off time counts from the press and includes the one second delay: 1 + 50 gives 51 and 1
    // + 20 gives 21. The second list names the lamps that belong to the other button and must stay
    // dark throughout.
    struct Case {
        const char* operation;
        const char* button;
        double off;
        std::vector<const char*> lamps, others;
        const char* onSound;
        const char* offSound;
    };
    const Case cases[] = {
        {"EncenderFoco1", "UI/Luz1", 51, {"Lamps/Light1", "Lamps/Light3"}, {"Lamps/Light2"}, "Sounds/On1", "Sounds/Off1"},
        {"EncenderFoco2", "UI/Luz2", 21, {"Lamps/Light2"}, {"Lamps/Light1", "Lamps/Light3"}, "Sounds/On2", "Sounds/Off2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Each case gets a newly loaded panel, so the lamps, sounds and button states of the first
        // sequence cannot leak into the second.
        load(kLampPanelScene);
        frames(1);
        const double t0 = now();
        call("Panel", "MedidorLights", c.operation);
        Button& button = component<Button>(c.button);
        // The argument applies only to the lamps of the pressed button. The others are expected
        // dark in both states, so lighting a wrong lamp fails at each check.
        auto lit = [&](bool on) {
            for (const char* lamp : c.lamps) EXPECT_EQ(active(lamp), on) << lamp;
            for (const char* lamp : c.others) EXPECT_FALSE(active(lamp)) << lamp;
        };
        // No frame has been stepped since the call, so the button must lock inside the operation
        // itself. A lock that came a frame later would leave room for a second press.
        EXPECT_FALSE(button.interactable);
        until(t0 + 1 - kFrame);
        lit(false);
        until(t0 + 1);
        lit(true);
        EXPECT_TRUE(component<SoundEmitter>(c.onSound).isPlaying());
        // One frame before the end everything must still hold: lamps lit, button locked, off sound
        // silent. Together with the checks at the end itself this pins the switch-off to a single
        // frame.
        until(t0 + c.off - kFrame);
        lit(true);
        EXPECT_FALSE(button.interactable);
        EXPECT_FALSE(component<SoundEmitter>(c.offSound).isPlaying());
        until(t0 + c.off);
        lit(false);
        EXPECT_TRUE(button.interactable);
        EXPECT_TRUE(component<SoundEmitter>(c.offSound).isPlaying());
    }
}

// Both tick emitters start disabled with playOnEnable and loop set, so enabling the component is
// what makes a clock audible and disabling it is what stops it. The result starts red, with both
// green objects inactive.
constexpr const char* kClockPanelScene = R"(
sounds:
  - {name: Press, length: 0.2}
  - {name: Tick, length: 1}
objects:
  - name: Panel
    components:
      - MedidorButtons:
          CanvasButton1: UI/Clock1
          CanvasButton2: UI/Clock2
          Button1: Sounds/Press1
          Button2: Sounds/Press2
          ClocksButton1: Sounds/Tick1
          ClocksButton2: Sounds/Tick2
          GreenLight: Result/GreenLight
          GreenObj: Result/GreenObj
          RedLight: Result/RedLight
          RedObj: Result/RedObj
  - name: UI
    components: [Canvas]
    children:
      - {name: Clock1, components: [UIRect, Button]}
      - {name: Clock2, components: [UIRect, Button]}
  - name: Sounds
    children:
      - {name: Press1, components: [SoundEmitter: {clip: Press}]}
      - {name: Press2, components: [SoundEmitter: {clip: Press}]}
      - {name: Tick1, components: [SoundEmitter: {enabled: false, clip: Tick, loop: true, playOnEnable: true}]}
      - {name: Tick2, components: [SoundEmitter: {enabled: false, clip: Tick, loop: true, playOnEnable: true}]}
  - name: Result
    children:
      - {name: GreenLight, active: false}
      - {name: GreenObj, active: false}
      - {name: RedLight}
      - {name: RedObj}
)";

// Each test starts with the panel loaded and its first frame done, so game time reads 0 and the
// times given to until() are also seconds since a press made straight away.
class ClockPanel : public PowerLevelTest {
protected:
    void SetUp() override {
        PowerLevelTest::SetUp();
        load(kClockPanelScene);
        frames(1);
    }
    // The enabled flag of the emitter stands for the clock's running state, as the panel switches
    // the component and not just its sound.
    bool ticking(int clock) { return component<SoundEmitter>(clock == 1 ? "Sounds/Tick1" : "Sounds/Tick2").enabled(); }
    bool pressable(int clock) { return component<Button>(clock == 1 ? "UI/Clock1" : "UI/Clock2").interactable; }
    // Green requires all four result objects to be in their green state. A mixture, such as both
    // lamps on at once, is neither green nor red, which is why the tests ask for both readings.
    bool green() {
        return active("Result/GreenLight") && active("Result/GreenObj") && !active("Result/RedLight") &&
               !active("Result/RedObj");
    }
    bool red() {
        return !active("Result/GreenLight") && !active("Result/GreenObj") && active("Result/RedLight") &&
               active("Result/RedObj");
    }
};

TEST_F(ClockPanel, BothClocksTickingTogetherTurnTheResultGreenForGood) {
    struct Case {
        double secondPress;
        bool turnsGreen;
    };
    // Pressed at 50 s, clock 2 comes on at 50.5 while clock 1 runs until 60.5, so they overlap.
    // Pressed at 61 s, it comes on at 61.5, a second after clock 1 has ended, and the result must
    // stay red.
    for (const Case c : {Case{50, true}, Case{61, false}}) {
        SCOPED_TRACE(c.secondPress);
        // The fixture has already loaded the panel, but a green result is lasting, so the second
        // case needs a new scene to start from red.
        load(kClockPanelScene);
        frames(1);
        call("Panel", "MedidorButtons", "ActivarButton1");
        EXPECT_FALSE(pressable(1));
        EXPECT_TRUE(component<SoundEmitter>("Sounds/Press1").isPlaying());
        until(0.5 - kFrame);
        EXPECT_FALSE(ticking(1));
        until(0.5);
        EXPECT_TRUE(ticking(1));
        until(c.secondPress);
        call("Panel", "MedidorButtons", "ActivarButton2");
        until(c.secondPress + 0.5 - kFrame);
        EXPECT_TRUE(red());
        until(c.secondPress + 0.5);
        // The result check runs in the frame tick after the clock came on.
        frames(1);
        EXPECT_EQ(green(), c.turnsGreen);
        EXPECT_EQ(red(), !c.turnsGreen);
        // The second clock's run ends 60.5 s after its press, at 110.5 or 121.5 s. Looking half a
        // second later shows that its end stops the ticking yet leaves the result as it was.
        until(c.secondPress + 61);
        EXPECT_FALSE(ticking(1) || ticking(2));
        EXPECT_EQ(green(), c.turnsGreen) << "nothing turns it back";
    }
}

// Clock 1 ends at 60.5 s and stops both; clock 2's run, started at 30 s, still stops both
// at its own end, 90.5 s, also a clock 1 started again in between.
TEST_F(ClockPanel, TheEndOfEitherClockStopsBothAndFreesBothButtons) {
    call("Panel", "MedidorButtons", "ActivarButton1");
    until(30);
    call("Panel", "MedidorButtons", "ActivarButton2");
    until(60.5 - kFrame);
    EXPECT_TRUE(ticking(1) && ticking(2));
    EXPECT_FALSE(pressable(1) || pressable(2));
    until(60.5);
    EXPECT_FALSE(ticking(1) || ticking(2));
    // Clock 2's button becomes free here too, 30 s before its own run is over. That run is not
    // cancelled, which the rest of the test depends on.
    EXPECT_TRUE(pressable(1) && pressable(2));

    until(70);
    // This restarted clock would tick from 70.5 to 130.5 s by itself, so its stop at 90.5 can only
    // come from the run that clock 2 began at 30 s.
    call("Panel", "MedidorButtons", "ActivarButton1");
    until(90.5 - kFrame);
    EXPECT_TRUE(ticking(1));
    until(90.5);
    EXPECT_FALSE(ticking(1) || ticking(2));
    EXPECT_TRUE(pressable(1)) << "clock 2's end frees clock 1's button too";
    EXPECT_TRUE(green());
}

}  // namespace
}  // namespace gloam::test
