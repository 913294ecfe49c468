// The light systems: the opening lamp wave and its hand-over to the lever, the light
// system's off and on switches, the second lamp row, the green lamps reset at every load
// and the lamp that turns red.

#include "PowerLevelTestSupport.h"

#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Assets.h"
#include "powerlevel/FirstTurnLightsON.h"
#include "powerlevel/LightsOFF.h"
#include "powerlevel/TurnOffLights.h"

#include <fmt/format.h>

namespace gloam::test {
namespace {

// 92 lamps under Lamps (L1 ... L92, lit forms, off), lamp 1's unlit form, the wave and the
// main lever with the lever-off component that the wave enables.
std::string waveScene() {
    std::string yaml = R"(
objects:
  - name: Wave
    components:
      - FirstTurnLightsON:
          GO: Breaker
          Foco1_OFF: Lamp1Off
)";
    // The ten spaces make each line a further field of FirstTurnLightsON, level with GO and
    // Foco1_OFF. With another indent the lamps would no longer belong to that component.
    for (int n = 1; n <= 92; ++n) yaml += fmt::format("          Foco{}: Lamps/L{}\n", n, n);
    yaml += R"(
  - name: Breaker
    components:
      - StateAnimator: {parameters: [{name: Apagado, bool: false}], states: [{name: On}]}
      - TurnOffLights: {enabled: false, GO: Wave, Lever: Breaker}
  - name: Lamp1Off
  - name: Lamps
    children:
)";
    // Lamps has to be the last object in the text, because these lines are appended as its
    // children. The doubled braces are how fmt writes a single literal brace.
    for (int n = 1; n <= 92; ++n) yaml += fmt::format("      - {{name: L{}, active: false}}\n", n);
    return yaml;
}

class LampWave : public PowerLevelTest {
protected:
    void SetUp() override {
        PowerLevelTest::SetUp();
        // No frame runs here, so a test can still change a field before the wave begins, and the
        // times given to until count from the load.
        load(waveScene());
    }
    // Each active lamp adds one, as a bool converts to 1. The total says how many are lit but not
    // which, so the group test also looks at the first and last lamp of each group.
    int lit() {
        int n = 0;
        for (int i = 1; i <= 92; ++i) n += active(fmt::format("Lamps/L{}", i));
        return n;
    }
    // The two halves come from different steps: the wave enables TurnOffLights, and that component
    // sets the animator's bool a frame later. Both must hold before the hand-over counts as done.
    bool handedOver() {
        return component<TurnOffLights>("Breaker").enabled() && component<StateAnimator>("Breaker").getBool("Apagado");
    }
};

TEST_F(LampWave, SevenGroupsLightHalfASecondApartFromOneAndAHalfSeconds) {
    struct Group {
        double time;
        int first, last;
    };
    // The groups are unequal, with 8, 12, 13, 20, 16, 12 and 11 lamps, 92 together. They follow
    // one another without gaps, so a group's last lamp number is also the total lit once it is on:
    // 33 after the third.
    const Group groups[] = {{1.5, 1, 8},   {2.0, 9, 20},  {2.5, 21, 33}, {3.0, 34, 53},
                            {3.5, 54, 69}, {4.0, 70, 81}, {4.5, 82, 92}};
    int before = 0;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.time);
        // One frame early, the total must still be that of the previous group. Together with the
        // check at g.time this ties the change to a single frame, and neither a late nor an early
        // group can pass.
        until(g.time - kFrame);
        EXPECT_EQ(lit(), before);
        EXPECT_FALSE(active(fmt::format("Lamps/L{}", g.first)));
        until(g.time);
        EXPECT_EQ(lit(), g.last);
        EXPECT_TRUE(active(fmt::format("Lamps/L{}", g.first)));
        EXPECT_TRUE(active(fmt::format("Lamps/L{}", g.last)));
        if (g.first == 1) {
            EXPECT_FALSE(active("Lamp1Off")) << "lamp 1's unlit form goes in the same tick";
        }
        before = g.last;
    }
    EXPECT_FALSE(handedOver());
}

// All lamps are lit at 4.5 s; the lever still waits for 14.5 s of game time, so a pause
// holds it back by as long as it lasts.
TEST_F(LampWave, TheLeverIsThrownOffFourteenAndAHalfSecondsInAndAPauseDelaysIt) {
    // The run with no pause is the baseline: the same code then expects 14.5 s of real time,
    // against 17.5 s with the three-second pause.
    for (const float paused : {0.0f, 3.0f}) {
        SCOPED_TRACE(paused);
        load(waveScene());
        frames(1);
        // Unscaled time keeps running while the time scale is zero, so it can measure the pause
        // that game time leaves out.
        const double realStart = runtime.time().unscaledTime;
        // Eight seconds lies between the last lamps at 4.5 s and the hand-over, so the pause falls
        // within the long wait and not among the lamp groups.
        until(8);
        runtime.setTimeScale(0);
        run(paused);
        runtime.setTimeScale(1);
        until(14.5 - kFrame);
        EXPECT_EQ(lit(), 92);
        EXPECT_FALSE(component<TurnOffLights>("Breaker").enabled());
        until(14.5);
        // The real start was read after one frame had already run, and the tolerance of one and a
        // half frames leaves room for that.
        EXPECT_NEAR(runtime.time().unscaledTime - realStart, 14.5 + paused, 1.5 * kFrame);
        EXPECT_TRUE(component<TurnOffLights>("Breaker").enabled());
        // The lever-off component acts before its own first frame, the next one.
        frames(1);
        EXPECT_TRUE(handedOver());
        EXPECT_FALSE(component<FirstTurnLightsON>("Wave").enabled());
        EXPECT_EQ(lit(), 92) << "no lamp goes out";
    }
}

TEST_F(LampWave, AnEmptyLampFieldEndsTheWaveAtThatLamp) {
    load(waveScene());
    // The field is emptied before the first frame. Lamps 1 to 8 light as usual, then 9 to 14 of
    // the second group, which makes 14.
    component<FirstTurnLightsON>("Wave").foco(15) = nullptr;
    // Twenty seconds is well past the usual hand-over at 14.5 s. The lever-off component still
    // being disabled then means that the whole sequence ended at the empty field, and not just its
    // lamps.
    until(20);
    EXPECT_EQ(lit(), 14) << "the group of lamp 15 lit up to it; nothing after";
    EXPECT_FALSE(component<TurnOffLights>("Breaker").enabled());
    EXPECT_EQ(linesWith("reference 'Foco15'"), 1);
}

// The light system: 26 lights, a red lamp humming while the system is on, the power-off
// sound and three lamp materials.
std::string systemScene() {
    // The red lamp's emitter loops and plays on enable, so switching the component off and on is
    // enough to silence it and start it again. The materials are declared with emission already
    // on, which gives the off switch something to put out.
    std::string yaml = R"(
sounds:
  - {name: PowerDown, length: 1.5}
  - {name: RedHum, length: 1}
materials:
  - {name: SysLampA, emissionColor: [1, 1, 1], keywords: [_EMISSION]}
  - {name: SysLampB, emissionColor: [1, 1, 1], keywords: [_EMISSION]}
  - {name: SysLampC, emissionColor: [1, 1, 1], keywords: [_EMISSION]}
objects:
  - name: System
    components:
      - LightsOFF:
          m_myaudioLightsOFF: OffSound
          m_myaudioLuzRoja: RedLamp
          m_MaterialLamp: SysLampA
          m_MaterialLamp2: SysLampB
          m_MaterialLamp3: SysLampC
)";
    for (int n = 1; n <= 26; ++n) yaml += fmt::format("          m_luz{}: Lights/Luz{}\n", n, n);
    yaml += R"(
  - {name: OffSound, components: [SoundEmitter: {clip: PowerDown}]}
  - {name: RedLamp, components: [SoundEmitter: {clip: RedHum, loop: true, playOnEnable: true}]}
  - name: Lights
    children:
)";
    for (int n = 1; n <= 26; ++n) yaml += fmt::format("      - {{name: Luz{}, components: [Light]}}\n", n);
    return yaml;
}

// The test uses the base fixture directly and loads its own scene, as do the tests after it.
TEST_F(PowerLevelTest, TheOnSwitchBringsBackEveryLightButTheTwentyFourth) {
    load(systemScene());
    frames(1);
    LightsOFF& system = component<LightsOFF>("System");
    // Returning the lamp numbers and not a count lets the comparison after the on switch show
    // which light stayed dark.
    auto shining = [&] {
        std::vector<int> on;
        for (int n = 1; n <= 26; ++n)
            if (component<Light>(fmt::format("Lights/Luz{}", n)).enabled()) on.push_back(n);
        return on;
    };
    auto glowing = [&] {
        int n = 0;
        for (const char* m : {"SysLampA", "SysLampB", "SysLampC"}) n += runtime.assets().find<Material>(m)->emissionEnabled();
        return n;
    };
    SoundEmitter& red = component<SoundEmitter>("RedLamp");
    SoundEmitter& off = component<SoundEmitter>("OffSound");
    // All 26 lights and the hum must be on at the start, or the off switch could pass without
    // doing anything.
    ASSERT_EQ(shining().size(), 26u);
    ASSERT_TRUE(red.isPlaying());

    system.LightsOFFSystem();
    EXPECT_TRUE(shining().empty());
    EXPECT_FALSE(red.enabled());
    EXPECT_FALSE(red.isPlaying());
    EXPECT_TRUE(off.isPlaying());
    EXPECT_EQ(glowing(), 0);
    EXPECT_TRUE(active("Lights/Luz7")) << "lights are switched as components; their objects stay";

    // The power-off clip lasts 1.5 s and no time has passed, so it would still be playing.
    // Stopping it means that any sound found after the on switch was started by that switch.
    off.stop();
    system.LightsONSystem();
    std::vector<int> expected;
    for (int n = 1; n <= 26; ++n)
        if (n != 24) expected.push_back(n);
    EXPECT_EQ(shining(), expected);
    EXPECT_TRUE(red.isPlaying()) << "the red lamp hums again";
    EXPECT_FALSE(off.isPlaying()) << "no sound on the way on";
    EXPECT_EQ(glowing(), 3);

    // m_luz24 keeps whatever state it has: on stays on.
    component<Light>("Lights/Luz24").setEnabled(true);
    // The on switch lights its 25 and leaves the one lit by hand alone, which gives 26. Had it
    // turned that light off, the count would be 25.
    system.LightsONSystem();
    EXPECT_EQ(shining().size(), 26u);
}

// Each lamp is a pair of objects, a lit form that starts inactive and an unlit form that starts
// active. The lever's animator starts disabled, so its being enabled marks the first step of the
// sequence.
constexpr const char* kLampRowScene = R"(
objects:
  - name: Row
    components:
      - LightsOn1:
          Lampara1ON: On1
          Lampara2ON: On2
          Lampara3ON: On3
          Lampara4ON: On4
          Lampara1OFF: Off1
          Lampara2OFF: Off2
          Lampara3OFF: Off3
          Lampara4OFF: Off4
          Lever: Lever
  - {name: Lever, components: [StateAnimator: {enabled: false, states: [{name: Idle}]}]}
  - {name: On1, active: false}
  - {name: On2, active: false}
  - {name: On3, active: false}
  - {name: On4, active: false}
  - {name: Off1}
  - {name: Off2}
  - {name: Off3}
  - {name: Off4}
)";

TEST_F(PowerLevelTest, TheSecondRowStartsItsLeverAtFifteenSecondsAndLightsALampEveryQuarterSecond) {
    load(kLampRowScene);
    struct Step {
        double time;
        bool lever;
        int lampsLit;
    };
    // The lever comes at 15 s and the first lamp one and a half seconds later. The rest follow a
    // quarter second apart, at 16.75, 17.0 and 17.25 s.
    const Step steps[] = {{15 - kFrame, false, 0}, {15, true, 0},    {16.5 - kFrame, true, 0}, {16.5, true, 1},
                          {16.75, true, 2},        {17.0, true, 3}, {17.25 - kFrame, true, 3}, {17.25, true, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        until(s.time);
        EXPECT_EQ(component<StateAnimator>("Lever").enabled(), s.lever);
        for (int n = 1; n <= 4; ++n) {
            // Lamps light in order, so with lampsLit at 2 the pairs 1 and 2 are swapped while 3
            // and 4 are not. Both forms are checked, which rules out a lamp shown twice or not at
            // all.
            const bool on = n <= s.lampsLit;
            EXPECT_EQ(active(fmt::format("On{}", n)), on) << n;
            EXPECT_EQ(active(fmt::format("Off{}", n)), !on) << n;
        }
    }
    // The fourth lamp is lit at 17.25 s, but the routine stays active for another quarter second
    // before it ends.
    EXPECT_GT(scene().routines().activeCount(), 0u) << "the row's routine runs to 17.5 s";
    until(17.5);
    EXPECT_EQ(scene().routines().activeCount(), 0u);
}

// Materials outlast the scene with their keywords: a lever indicator lit in one game glows
// into the next load unless MaterialsEmissionOFF puts it out before the first frame.
TEST_F(PowerLevelTest, TheGreenLampsAreUnlitAgainAtEveryLoadWhileOtherMaterialsKeepTheirGlow) {
    // The same text is loaded twice, so the second load declares materials that already exist, and
    // Signal is declared without being given to the reset.
    const std::string level = R"(
materials:
  - {name: Green1, emissionColor: [0, 1, 0]}
  - {name: Green2, emissionColor: [0, 1, 0]}
  - {name: Green3, emissionColor: [0, 1, 0]}
  - {name: Green4, emissionColor: [0, 1, 0]}
  - {name: Signal, emissionColor: [1, 0, 0]}
objects:
  - name: Reset
    components:
      - MaterialsEmissionOFF: {m_lampGreen1: Green1, m_lampGreen2: Green2, m_lampGreen3: Green3, m_lampGreen4: Green4}
)";
    load(level);
    // The reset has to have run before the glow is switched on below, or it would put that glow
    // out in this first game already.
    frames(1);
    // The material is looked up by name at each call, so no pointer has to be kept across the
    // loads.
    auto glow = [&](const char* name) { return runtime.assets().find<Material>(name)->emissionEnabled(); };
    for (const char* m : {"Green1", "Green3", "Signal"}) runtime.assets().find<Material>(m)->enableKeyword("_EMISSION");

    // This scene has neither the materials nor a reset component, so running a frame in it shows
    // that a change of scene alone puts nothing out.
    load("objects: [{name: Elsewhere}]", "Elsewhere");
    frames(1);
    EXPECT_TRUE(glow("Green1") && glow("Green3") && glow("Signal")) << "a scene between keeps them";

    load(level);
    EXPECT_TRUE(glow("Green1")) << "declared again, a material keeps its state until the first frame";
    frames(1);
    for (const char* m : {"Green1", "Green2", "Green3", "Green4"}) EXPECT_FALSE(glow(m)) << m;
    EXPECT_TRUE(glow("Signal")) << "a material the reset does not name keeps its glow";
}

TEST_F(PowerLevelTest, OnlyThePlayerTurnsTheLampRedAndItStaysRed) {
    // The zone is two units wide around the origin and covers x from -1 to 1. The monster and the
    // player carry the same collider and start ten units away on either side, so only the tag
    // tells them apart.
    load(R"(
materials:
  - {name: LampWhite, color: [1, 1, 1]}
  - {name: LampRed, color: [1, 0, 0], emissionColor: [1, 0, 0], keywords: [_EMISSION]}
objects:
  - name: Lamp
    position: [0, 3, 0]
    components: [MeshRenderer: {mesh: box, material: LampWhite}]
  - name: Zone
    position: [0, 1, 0]
    components:
      - BoxCollider: {size: [2, 2, 2], isTrigger: true}
      - ChangeMaterials: {Lamp1: Lamp, MaterialRed: LampRed}
  - {name: Monster, tag: Enemy, position: [10, 1, 0], components: [CapsuleCollider: {radius: 0.4, height: 1.8}]}
  - {name: Player, tag: Player, position: [-10, 1, 0], components: [CapsuleCollider: {radius: 0.4, height: 1.8}]}
)");
    frames(2);
    const Material* white = runtime.assets().find<Material>("LampWhite");
    const Material* red = runtime.assets().find<Material>("LampRed");
    MeshRenderer& lamp = component<MeshRenderer>("Lamp");
    // The monster is left standing in the zone for the rest of the test, so the player's entries
    // happen with it already inside.
    object("Monster").transform().setPosition(Vec3(0, 1, 0));
    frames(3);
    EXPECT_EQ(lamp.material, white) << "a monster walking in leaves it";
    // The second entry finds the lamp already red. Checking after each exit as well shows that
    // neither leaving nor coming back restores the white material.
    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        object("Player").transform().setPosition(Vec3(0.5f, 1, 0));
        frames(3);
        EXPECT_EQ(lamp.material, red);
        object("Player").transform().setPosition(Vec3(-10, 1, 0));
        frames(3);
        EXPECT_EQ(lamp.material, red);
    }
}

}  // namespace
}  // namespace gloam::test
