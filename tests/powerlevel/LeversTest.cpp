// The power count and the levers: counting throws into "Level1Power", the equality test at
// four that unlocks the final door and starts the final run, the reset before play, and
// each throw's delayed feedback.

#include "PowerLevelTestSupport.h"

#include "enemy/MoveEnemyFinal.h"
#include "game/Prefs.h"
#include "interaction/AutomaticDoor.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/render/Material.h"
#include "platform/scene/Assets.h"
#include "powerlevel/LeverChangeColorLight.h"
#include "powerlevel/LeverMain.h"
#include "powerlevel/LeverSoundEnergy.h"
#include "powerlevel/LeverVerifer.h"
#include "powerlevel/LeversPower.h"

namespace gloam::test {
namespace {

// The check sits before the counter, as in the level, so the count is deleted before the
// counter mirrors it. The final run's monster is a bare object: the run's start moves it.
constexpr const char* kPowerScene = R"(
sounds:
  - {name: Clunk, length: 0.3}
  - {name: Hum, length: 2}
materials:
  - {name: TestLampGreen, color: [0.1, 0.5, 0.2], emissionColor: [0.1, 1, 0.2]}
animations:
  - {name: LeverUp, length: 0.5, tracks: [{path: "", property: rotation, keys: [[0, 0, 0, 0], [0.5, -40, 0, 0]]}]}
objects:
  - name: Power
    components:
      - LeverVerifer: {m_script: FinalRun, ScriptDoor: Door, m_door: DoorSound, m_SoundFinal1: Final1, m_SoundFinal2: Final2}
      - LeversPower
  - name: FinalRun
    components:
      - MoveEnemyFinal: {enabled: false, m_enemy: Monster, targetPosition: [5, 0, 9]}
  - {name: Monster, position: [-3, 0, 0]}
  - name: Door
    components:
      - AutomaticDoor: {m_locked: true, m_triggersParent: Door/Triggers}
    children:
      - {name: Triggers}
  - {name: DoorSound, components: [SoundEmitter: {clip: Clunk}]}
  - {name: Final1, active: false}
  - {name: Final2, active: false}
  - name: Lever
    components:
      - LeverChangeColorLight: {m_light: Lever/Indicator, m_material: TestLampGreen}
      - LeverSoundEnergy: {m_energyLever: Lever/Energy}
    children:
      - {name: Indicator, active: false}
      - {name: Energy, components: [SoundEmitter: {clip: Hum}]}
  - name: MainLever
    components:
      - StateAnimator:
          enabled: false
          parameters: [{name: Restart, bool: false}]
          states: [{name: Up}, {name: Restart.LeverRestart, clip: LeverUp, loop: false}]
      - LeverMain: {m_leverAnim: MainLever}
)";

// The accessors look their component up by object name at each call, so they stay usable in tests
// that load the scene again halfway. A reference kept from before such a load would belong to the
// old scene.
class Levers : public PowerLevelTest {
protected:
    void SetUp() override {
        PowerLevelTest::SetUp();
        load(kPowerScene);
        // One frame runs the reset that precedes play, so a test body begins with no stored count.
        // Loading alone does not do it.
        frames(1);
    }
    LeversPower& counter() { return component<LeversPower>("Power"); }
    LeverVerifer& check() { return component<LeverVerifer>("Power"); }
    AutomaticDoor& door() { return component<AutomaticDoor>("Door"); }
    // Being enabled and having started are separate states: the check enables the component, and
    // its start, which moves the monster, comes with a frame after that.
    bool finalRunStarted() { return component<MoveEnemyFinal>("FinalRun").hasStarted(); }
};

// Each letter is one call bound to a throw: S counts (SumarUno), V checks (VerifyPower).
TEST_F(Levers, OnlyACheckThatFindsExactlyFourOpensTheDoor) {
    // The loop below acts on S and V only, but it also runs a frame for a space. In "SV SV" the
    // second throw therefore comes a frame later than the first throw's last call.
    struct Case {
        const char* name;
        const char* calls;
        int stored;
        bool opens;
    };
    // Under reverse wiring the four checks see 0, 1, 2 and 3, so the count reaches 4 with nobody
    // looking, and only one more V finds it. In the fifth-count case the checks see 1, 2, 3 and
    // then 5, because the lone S passes through 4 unchecked. A "four or more" test would open the
    // door there, and in the uncapped case too.
    const Case cases[] = {
        {"three throws", "SV SV SV", 3, false},
        {"the fourth throw", "SV SV SV SV", 4, true},
        {"reverse wiring: no throw opens it", "VS VS VS VS", 4, false},
        {"reverse wiring: a later check at four does", "VS VS VS VS V", 4, true},
        {"a fifth count before the check at four", "SV SV SV S SV", 5, false},
        {"the count is not capped", "SSSSSS V", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene gives each case a locked door and a final run that has not started. The
        // first frame also deletes the count that the previous case left in the store.
        load(kPowerScene);
        frames(1);
        for (const char* p = c.calls; *p; ++p) {
            if (*p == 'S') counter().SumarUno();
            if (*p == 'V') check().VerifyPower();
            frames(1);
        }
        EXPECT_EQ(store().getInt(kLevel1Power), c.stored);
        EXPECT_EQ(counter().Prefs, c.stored) << "the mirror follows every count";
        // This is read before the wait because the check enables the final run without delay. The
        // door's lock needs about a second, so it is read only after 1.1 s.
        EXPECT_EQ(component<MoveEnemyFinal>("FinalRun").enabled(), c.opens);
        run(1.1f);
        EXPECT_EQ(door().m_locked, !c.opens);
        EXPECT_EQ(finalRunStarted(), c.opens);
    }
}

TEST_F(Levers, FullPowerStartsTheFinalRunAtOnceAndSoundsHalfASecondLater) {
    // No frame passes between the counts and the check, so the check has to work from the stored
    // value as it stands at that moment.
    for (int i = 0; i < 4; ++i) counter().SumarUno();
    check().VerifyPower();
    frames(1);
    EXPECT_TRUE(finalRunStarted());
    EXPECT_EQ(object("Monster").transform().position(), Vec3(5, 0, 9)) << "the monster is put at its final place";
    EXPECT_TRUE(door().m_locked) << "the door takes a second to unlock";

    // One frame has already gone by, so this stops one frame short of half a second after the
    // check. The two frames further down end one frame past it, which brackets the delay from both
    // sides.
    run(0.5f - 2 * kFrame);
    EXPECT_FALSE(component<SoundEmitter>("DoorSound").isPlaying());
    EXPECT_FALSE(active("Final1"));
    run(2 * kFrame);
    EXPECT_TRUE(component<SoundEmitter>("DoorSound").isPlaying());
    EXPECT_TRUE(active("Final1"));
    EXPECT_TRUE(active("Final2"));
    run(0.5f);
    EXPECT_FALSE(door().m_locked);
    EXPECT_TRUE(active("Door/Triggers"));

    // A second check while the count is still four: the door, its sound and the final
    // sounds again, but not the final run.
    door().m_locked = true;
    // Everything the first check changed is put back, so that a repeated effect can be seen. The
    // monster returns to x = -3, and a second start of the final run would show by moving it to
    // (5, 0, 9) again.
    object("Final1").setActive(false);
    object("Final2").setActive(false);
    object("Monster").transform().setPosition(Vec3(-3, 0, 0));
    run(0.5f);
    // The clip lasts 0.3 s and must have ended by now. If it were still sounding, the expectation
    // after the second check would pass without a new sound.
    ASSERT_FALSE(component<SoundEmitter>("DoorSound").isPlaying());
    check().VerifyPower();
    run(0.5f + kFrame);
    EXPECT_TRUE(component<SoundEmitter>("DoorSound").isPlaying());
    EXPECT_TRUE(active("Final1") && active("Final2"));
    // This adds up to 1.1 s and a frame since the second check, past the second that the door
    // takes to unlock.
    run(0.6f);
    EXPECT_FALSE(door().m_locked);
    EXPECT_EQ(object("Monster").transform().position(), Vec3(-3, 0, 0)) << "the final run starts once";
}

TEST_F(Levers, AnEmptyDoorStopsFullPowerBeforeTheFinalRunAndTheSounds) {
    // The check reaches the door before the final run and the sounds, so a null here cuts off all
    // that follows, although the count is right.
    check().ScriptDoor = nullptr;
    for (int i = 0; i < 4; ++i) counter().SumarUno();
    call("Power", "LeverVerifer", "VerifyPower");
    // Final1 stays active once it is switched on, so a look after a full second, well past its
    // usual half second, shows that it was never reached.
    run(1.0f);
    EXPECT_FALSE(component<MoveEnemyFinal>("FinalRun").enabled());
    EXPECT_FALSE(component<SoundEmitter>("DoorSound").isPlaying());
    EXPECT_FALSE(active("Final1"));
    EXPECT_EQ(linesWith("reference 'ScriptDoor'"), 1);
}

// The count left by an earlier game (a catch, a fall, the app closed mid-level) is gone
// before the first frame of every load.
TEST_F(Levers, EveryLoadOfTheLevelStartsAtPowerZero) {
    // The values lie just below, at and above the opening count. A surviving 3 would let a single
    // throw open the door, and a surviving 4 would open it at a check with no throw at all.
    for (int stored : {3, 4, 9}) {
        SCOPED_TRACE(stored);
        store().setInt(kLevel1Power, stored);
        load(kPowerScene);
        EXPECT_TRUE(store().hasKey(kLevel1Power)) << "the scene's loading leaves it";
        frames(1);
        EXPECT_FALSE(store().hasKey(kLevel1Power));
        EXPECT_EQ(counter().Prefs, 0);
        // With the key gone the count begins from zero, so the first throw stores 1 and not the
        // old value plus one.
        counter().SumarUno();
        EXPECT_EQ(store().getInt(kLevel1Power), 1);
    }
}

TEST_F(Levers, AThrowsIndicatorAndEnergySoundComeAfterTheirDelays) {
    Material& green = *runtime.assets().find<Material>("TestLampGreen");
    // Materials can keep their emission from one scene to the next, so the unlit start is asserted
    // before the delay is measured.
    ASSERT_FALSE(green.emissionEnabled());
    // Delays are counted from this moment and not from the load, since the fixture has already run
    // a frame.
    const double at = now();
    component<LeverChangeColorLight>("Lever").TurnOn();
    component<LeverSoundEnergy>("Lever").SoundLever();
    struct Step {
        double time;
        bool sound, indicator;
    };
    // Each delay is tested one frame early and again on time: 0.6 s for the sound, 1.5 s for the
    // indicator. The hum lasts 2 s, so it is still playing when the indicator comes on.
    const Step steps[] = {{0.6 - kFrame, false, false}, {0.6, true, false}, {1.5 - kFrame, true, false}, {1.5, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        until(at + s.time);
        EXPECT_EQ(component<SoundEmitter>("Lever/Energy").isPlaying(), s.sound);
        EXPECT_EQ(active("Lever/Indicator"), s.indicator);
        EXPECT_EQ(green.emissionEnabled(), s.indicator);
    }
}

TEST_F(Levers, TheMainLeverHoldsUntilFirstLeverAndJumpsToItsRestartState) {
    StateAnimator& anim = component<StateAnimator>("MainLever");
    LeverMain& lever = component<LeverMain>("MainLever");
    EXPECT_FALSE(anim.enabled());
    lever.FirstLever();
    EXPECT_TRUE(anim.enabled());
    run(0.2f);
    EXPECT_EQ(anim.currentState(), "Up");
    // No frame runs after this call. The state must change inside the call itself, and its time is
    // therefore exactly zero.
    lever.RestartLever();
    EXPECT_TRUE(anim.getBool("Restart"));
    EXPECT_EQ(anim.currentState(), "Restart.LeverRestart");
    EXPECT_EQ(anim.stateTime(), 0.0);
}

}  // namespace
}  // namespace gloam::test
