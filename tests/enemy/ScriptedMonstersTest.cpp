// The scripted monsters and scares: the final run's start, the roaming monster, the pursuer,
// the death presentations, the fall death and the scare sound. Each test builds the small
// scene it needs.

#include "EnemyTestSupport.h"

#include "behaviours/LoopMusicLevels.h"
#include "enemy/DeathFall.h"
#include "enemy/EnemyMonster.h"
#include "enemy/MoveEnemyFinal.h"
#include "enemy/NavMeshAgentEnemy.h"
#include "enemy/Screamer.h"
#include "platform/audio/SoundEmitter.h"

#include <cstdlib>

namespace gloam::test {
namespace {

// Builds small scenes from YAML text, steps the runtime in frames of 1/60 s, and compares object
// states, agent destinations and log counts with the expected behaviour. loadText comes first in a
// test: it makes the Runtime, which owns the scene that the lookups and steps then work on. scene
// is only a borrowed pointer, and a behaviour may load another scene during a step, so step
// fetches it again. References from object and component last no longer than the scene they came
// from.
class ScriptedMonstersTest : public ::testing::Test {
protected:
    std::unique_ptr<Runtime> runtime;
    Scene* scene = nullptr;

    void SetUp() override { log::clearRecent(); }
    // The environment belongs to the whole process, so a value set by one test would steer the
    // tests after it. Clearing it here also works when a fatal assertion ends the test early.
    void TearDown() override { unsetenv("GLOAM_ASSETS"); }

    // Replaces the Runtime of an earlier load, so a test can build one scene after another, but
    // references into the earlier scene end here. The errors are reported before the assertion, so
    // a failed load also shows its reasons.
    void loadText(const std::string& yaml) {
        runtime = std::make_unique<Runtime>();
        std::vector<DocError> errors;
        const bool loaded = runtime->scenes().loadFromText(yaml, "Scripted", &errors);
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
        ASSERT_TRUE(loaded);
        scene = runtime->scene();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->step(kFrame);
        scene = runtime->scene();
    }
    // Rounds to the nearest whole frame: 1.4 s gives 84 frames and 0 s gives none. Without the
    // added half, a quotient just under a whole number would lose a frame in the cast.
    void run(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Throws instead of returning null, which GoogleTest reports as a failure, so callers can
    // chain on the result. Inactive objects are found too; a check that an object is gone has to
    // use findByPath itself.
    SceneObject& object(const char* path) const {
        SceneObject* o = scene->findByPath(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    template <class T>
    T& component(const char* path) const {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(std::string("no component on ") + path);
        return *c;
    }
    static int linesWith(std::string_view text) {
        int n = 0;
        for (const std::string& l : log::recent()) n += l.find(text) != std::string::npos;
        return n;
    }
};

// A fragment, not a scene: its items are indented by two spaces so that it can be spliced into an
// objects list. The scene around it must define the ScriptedView clip, which the View child names.
constexpr const char* kPlayerYaml = R"(
  - name: Player
    tag: Player
    layer: Player
    position: [-38.5, 1, 4]
    components:
      - CharacterMover: {height: 2, radius: 0.4}
      - SoundEmitter: {}
      - StateAnimator: {}
      - PlayerController: {walkSpeed: 2, m_breathAS: Player/Breath, m_TPS_Player: Player, m_runArrownImage: Player/RunArrow,
                           m_staminaBar: Player/StaminaBar, cameraTransform: Player/View, cameraAnimation: Player/View,
                           cameraIdleAnimName: ScriptedView, cameraMoveAnimName: ScriptedView, normalHeight: 2,
                           cameraNormalOffset: 0.7, m_staminaRecoverySpeed: 5, clampXaxis: [-80, 80]}
    children:
      - {name: View, position: [0, 0.7, 0], components: [ClipAnimator: {clips: [ScriptedView]}]}
      - {name: Breath, components: [SoundEmitter: {}]}
      - {name: RunArrow, active: false}
      - {name: StaminaBar, components: [Image: {}]}
)";

// The monster patrols far off in the east; the final run's default place is in the west,
// 12 m south of the player. It sees no farther than 1 m, so only the final run leads it.
TEST_F(ScriptedMonstersTest, MoveEnemyFinalPutsTheMonsterAtItsDefaultPlaceAndStartsTheFinalRun) {
    // The floor spans x -45 to -15 and z -12 to 8 with its top at y = 0, so the patrol points, the
    // player and the final run's place all lie over one surface. Activating FinalRun is what sets
    // the run off.
    loadText(std::string(R"(
animations:
  - {name: ScriptedView, length: 1, wrap: loop, tracks: [{path: "", property: position, keys: [[0, 0, 0.7, 0]]}]}
objects:
  - {name: Floor, position: [-30, -0.1, -2], components: [BoxCollider: {size: [30, 0.2, 20]}]}
  - name: WayPoints
    components: [WayPoints]
    children: [{name: W0, position: [-20, 0, -8]}, {name: W1, position: [-18, 0, 4]}]
)") + kPlayerYaml + R"(
  - template: Monster
    name: Monster
    position: [-20, 0, -2]
    overrides: [{Enemy: {m_player: Player, m_myPlayer: Player/View, seeDistance: 1}}]
  - name: FinalRun
    active: false
    components: [MoveEnemyFinal: {m_script: Monster, m_enemy: Monster}]
)");
    Enemy& monster = component<Enemy>("Monster");
    step(30);
    object("FinalRun").setActive(true);
    step();
    const Vec3 p = monster.transform().position();
    EXPECT_NEAR(p.x, -38.5f, 0.1f);
    EXPECT_NEAR(p.z, -8.0f, 0.1f) << "at most one frame's walk from the place";
    EXPECT_GT(monster.transform().forward().z, 0.999f) << "facing the world's forward axis";
    EXPECT_TRUE(monster.alwaysSeePlayer);
    EXPECT_FLOAT_EQ(monster.agent->speed, 2.6f);
    EXPECT_FLOAT_EQ(monster.agent->acceleration, 100);

    run(3);
    EXPECT_EQ(monster.agent->destination(), object("Player").transform().position()) << "it pursues the player";
    // Three seconds at 2.6 m/s make 7.8 m; asking for 6 leaves room for getting up to speed, and
    // the player, 12 m away, is not reached yet.
    EXPECT_GT(monster.transform().position().z, -8.0f + 6.0f) << "at 2.6 m/s";
    EXPECT_FLOAT_EQ(monster.agent->speed, 2.6f);

    // Called again, it puts the monster there exactly before the agent moves it.
    MoveEnemyFinal& mover = component<MoveEnemyFinal>("FinalRun");
    mover.MoveralEnemigo();
    EXPECT_EQ(monster.transform().position(), Vec3(-38.5f, 0.5f, -8.0f));
    EXPECT_EQ(monster.transform().rotation(), Quat(1, 0, 0, 0));
    EXPECT_TRUE(monster.sceneObject().activeSelf());
    // Two here would mean that the routine from the activation still repeats beside the one from
    // this call.
    EXPECT_EQ(scene->routines().activeCount(), 1u) << "the earlier run's repetition ended with the deactivation";
}

// Ground only west of x = 0: the monster at x = -5 draws points in x -15..5, a quarter of
// them over the gap.
TEST_F(ScriptedMonstersTest, EnemyMonsterDrawsANewPointEveryTickAndDropsThoseOverAGap) {
    // The ground spans x -20 to 0 and z -15 to 15, so from the starting place the edge at x = 0 is
    // the only one within the range of 10.
    loadText(R"(
objects:
  - {name: Ground, position: [-10, -0.1, 0], components: [BoxCollider: {size: [20, 0.2, 30]}]}
  - {name: Player, position: [-15, 1, 10]}
  - name: Roamer
    position: [-5, 0, 0]
    components:
      - NavAgent: {speed: 1.5, acceleration: 8, radius: 0.4, height: 2}
      - EnemyMonster: {range: 10, groundLayer: [Default]}
)");
    EnemyMonster& roamer = component<EnemyMonster>("Roamer");
    NavAgent& agent = component<NavAgent>("Roamer");
    int kept = 0, dropped = 0;
    Vec3 lastKept(0.0f);
    for (int tick = 0; tick < 240; ++tick) {
        // The roamer logs this text once for a point it keeps, so a count higher by one marks the
        // tick's draw as kept and an unchanged count marks it as dropped.
        const int before = log::countOf("STOPPPPP");
        step();
        const Vec3 d = roamer.destination();
        EXPECT_FALSE(roamer.walkPointSet) << "every point lies within 30, so it counts as reached at once";
        EXPECT_TRUE(roamer.finRecorrido);
        if (log::countOf("STOPPPPP") == before + 1) {
            ++kept;
            EXPECT_LE(d.x, 0.0f) << "kept only over ground";
            EXPECT_EQ(agent.destination(), d);
            lastKept = d;
        } else {
            ASSERT_EQ(log::countOf("STOPPPPP"), before) << "one draw a tick";
            ++dropped;
            EXPECT_GT(d.x, 0.0f) << "only a point over the gap is dropped";
            EXPECT_EQ(agent.destination(), lastKept) << "the agent never heads over the gap";
        }
    }
    // With a quarter of the draws over the gap, 240 ticks give about 180 kept and 60 dropped. The
    // bounds sit far below both, since the draws are random and the monster walks a little
    // meanwhile.
    EXPECT_GT(kept, 120);
    EXPECT_GT(dropped, 20);

    roamer.Detenerse();
    const int lines = log::countOf("STOPPPPP");
    step(30);
    EXPECT_EQ(log::countOf("STOPPPPP"), lines) << "it stops choosing";
    EXPECT_EQ(agent.destination(), lastKept) << "the agent keeps the last point";
}

// A pursuer that follows a target, a death presentation that stops it and hides and silences
// the level, and the music chain it cuts.
TEST_F(ScriptedMonstersTest, TheDeathPresentationStopsThePursuerAndSilencesTheLevelWhenItAppears) {
    // The emitters other than Music1 and Music2 play a looping 4 s clip from the start, so none
    // falls silent by itself. Music2 starts disabled, so it sounds only once something enables it.
    // Death holds both presentations and starts inactive.
    loadText(R"(
sounds:
  - {name: FirstMusic, length: 0.5}
  - {name: Tune, length: 4}
objects:
  - {name: Floor, position: [0, -0.1, 0], components: [BoxCollider: {size: [20, 0.2, 20]}]}
  - {name: Target, position: [5, 0, 5]}
  - name: Follower
    position: [-5, 0, -5]
    components:
      - NavAgent: {speed: 2, radius: 0.4, height: 2}
      - NavMeshAgentEnemy: {Player: Target}
    children: [{name: Steps, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}]
  - {name: Clock, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: PostPros, active: false}
  - {name: RunMonster, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: Music1, components: [SoundEmitter: {clip: FirstMusic, loop: true, playOnEnable: true}]}
  - {name: Music2, components: [SoundEmitter: {enabled: false, clip: Tune, loop: true, playOnEnable: true}]}
  - {name: Music3, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: Music4, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: Light1, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: Light2, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - {name: MusicChain, components: [LoopMusicLevels: {m_loopMusic1: Music1, m_loopMusic2: Music2}]}
  - {name: EndSteps, components: [SoundEmitter: {clip: Tune, loop: true, playOnEnable: true}]}
  - name: Death
    active: false
    components:
      - DeathMonster1: {m_myMonsterFollow: Follower, m_myAgent: Follower, m_myPostPros: PostPros, m_myMonsterSteps: Follower/Steps,
                        m_myClockSound: Clock}
      - StopAllSoundsDeath: {m_audioRunMonster: RunMonster, m_myMusic1: Music1, m_myMusic2: Music2, m_myMusic3: Music3,
                             m_myMusic4: Music4, m_clockSound: Clock, m_light: Light1, m_light2: Light2,
                             m_myScriptLoop: MusicChain, ENDSteps: EndSteps}
)");
    NavAgent& follower = component<NavAgent>("Follower");
    Transform& target = object("Target").transform();
    step();
    EXPECT_EQ(follower.destination(), target.position());
    target.setPosition({6, 0, -4});
    step();
    EXPECT_EQ(follower.destination(), Vec3(6, 0, -4)) << "a new destination every tick";

    // The first music plays once; then the chain enables the second.
    SoundEmitter& second = component<SoundEmitter>("Music2");
    // The scene text asks for a loop, and the chain has already cleared it, so the 0.5 s clip can
    // end within the 0.6 s that follow.
    EXPECT_FALSE(component<SoundEmitter>("Music1").loop);
    run(0.6f);
    EXPECT_TRUE(second.enabled());
    EXPECT_TRUE(second.isPlaying());

    object("Death").setActive(true);
    step();
    EXPECT_FALSE(follower.enabled());
    EXPECT_FALSE(object("Follower").activeSelf());
    EXPECT_TRUE(object("PostPros").activeSelf());
    EXPECT_FALSE(object("Clock").activeSelf());
    // Null means removed rather than inactive: the inactive Follower itself is still found by
    // path. object() would throw here.
    EXPECT_EQ(scene->findByPath("Follower/Steps"), nullptr) << "removed";
    EXPECT_EQ(scene->findByPath("EndSteps"), nullptr) << "removed";
    for (const char* path : {"RunMonster", "Music1", "Music2", "Music3", "Music4", "Clock", "Light1", "Light2"}) {
        const SoundEmitter& e = component<SoundEmitter>(path);
        EXPECT_FALSE(e.enabled()) << path;
        EXPECT_FALSE(e.isPlaying()) << path;
    }
    EXPECT_FALSE(component<LoopMusicLevels>("MusicChain").enabled());
    run(1);
    EXPECT_FALSE(second.enabled()) << "the chain does not bring the second music back";

    // A pursuer whose agent is off asks for nothing (and logs nothing).
    object("Follower").setActive(true);
    const int refusals = linesWith("is disabled; the destination");
    step(10);
    EXPECT_EQ(linesWith("is disabled; the destination"), refusals);
}

TEST_F(ScriptedMonstersTest, DeathFallReactsOnlyToThePlayerAndAsksForLevel1AfterOneAndAHalfSeconds) {
    // The trigger box covers x -2 to 2, y 0 to 2 and z -2 to 2, and the three bodies start outside
    // it, so that each has to enter. Only one of them carries the Player tag.
    loadText(R"(
objects:
  - name: Fall
    position: [0, 1, 0]
    components:
      - BoxCollider: {size: [4, 2, 4], isTrigger: true}
      - DeathFall: {m_audioPlayer: PlayerSound, m_redDeath: RedDeath}
  - {name: RedDeath, active: false}
  - {name: PlayerSound, components: [SoundEmitter: {}]}
  - {name: Player, tag: Player, position: [10, 1, 0], components: [CapsuleCollider: {radius: 0.4, height: 2}]}
  - {name: Monster, tag: Enemy, position: [-10, 1, 0], components: [CapsuleCollider: {radius: 0.4, height: 2}]}
  - {name: Can, position: [0, 1, 10], components: [SphereCollider: {radius: 0.2}]}
)");
    object("Monster").transform().setPosition({0.5f, 1, 0});
    object("Can").transform().setPosition({-0.5f, 1, 0.5f});
    // Two seconds exceed the 1.5 s delay, so a wrong reaction would have had time to change the
    // scene as well.
    run(2);
    EXPECT_FALSE(object("RedDeath").activeSelf()) << "a monster or a thrown object does nothing";
    EXPECT_TRUE(component<SoundEmitter>("PlayerSound").enabled());

    object("Player").transform().setPosition({0, 1, -0.5f});
    step();
    EXPECT_TRUE(object("RedDeath").activeSelf());
    EXPECT_FALSE(component<SoundEmitter>("PlayerSound").enabled());
    // With the frame above this makes 85 frames, about 1.42 s, still short of 1.5 s. The next 12
    // frames bring it to 97, about 1.62 s, so the load has to fall between the two checks.
    run(1.4f);
    EXPECT_EQ(runtime->scene()->name(), "Scripted");
    run(0.2f);
    EXPECT_EQ(runtime->scene()->name(), "Level1") << "the shipped power level, loaded fresh";
}

TEST_F(ScriptedMonstersTest, DeathTimeTwiceWithinTheFallLoadsLevel1Once) {
    setenv("GLOAM_ASSETS", GLOAM_TEST_FIXTURES "/menu", 1);  // holds a Level1
    loadText(R"(
objects:
  - {name: Fall, components: [DeathFall: {m_redDeath: RedDeath}]}
  - {name: RedDeath, active: false}
  - {name: PlayerSound, components: [SoundEmitter: {}]}
)");
    DeathFall& fall = component<DeathFall>("Fall");
    fall.m_audioPlayer = &component<SoundEmitter>("PlayerSound");
    fall.DeathTime();
    EXPECT_TRUE(object("RedDeath").activeSelf());
    EXPECT_TRUE(component<SoundEmitter>("PlayerSound").enabled()) << "DeathTime leaves the player's sound";
    // The second call comes 30 frames into the first one's wait. Sixty frames should then remain,
    // whereas a call that restarted the wait would leave 90.
    run(0.5f);
    fall.DeathTime();
    int frames = 0;
    while (runtime->scene()->name() != "Level1" && frames < 120) {
        step();
        ++frames;
    }
    ASSERT_EQ(runtime->scene()->name(), "Level1");
    EXPECT_NEAR(frames * kFrame, 1.0f, 1.5f * kFrame) << "1.5 s after the first call";
    // Mark the loaded scene: a second load would bring a fresh one without the mark.
    scene->findObject("Level1")->setName("Marked");
    // The second call's own 1.5 s would run out about half a second after the load, so 2 s is long
    // enough for a second load to show.
    run(2);
    EXPECT_NE(runtime->scene()->findObject("Marked"), nullptr) << "the second routine ended with the first scene";
}

TEST_F(ScriptedMonstersTest, ScreamerStartsTheScareSoundAfterAPointFifteenSecondsOfGameTime) {
    struct Case {
        const char* what;
        float pausedFor;  // seconds of real time at time scale 0 right after it appears
    };
    // The pause separates game time from real time: a delay counted in real time would be over
    // within the paused second, and the sound would be on before the first check.
    for (const Case c : {Case{"running", 0}, Case{"paused at first", 1}}) {
        loadText(R"(
objects:
  - name: Scare
    active: false
    components: [Screamer: {m_screamer: Scare/Sound}]
    children: [{name: Sound, components: [SoundEmitter: {enabled: false, clip: synth/scare_sting, playOnEnable: true}]}]
)");
        SoundEmitter& sound = component<SoundEmitter>("Scare/Sound");
        object("Scare").setActive(true);
        runtime->setTimeScale(0);
        run(c.pausedFor);
        runtime->setTimeScale(1);
        EXPECT_FALSE(sound.enabled()) << c.what;
        int frames = 0;
        while (!sound.enabled() && frames < 60) {
            step();
            ++frames;
        }
        EXPECT_NEAR(frames * kFrame, 0.15f, 1.5f * kFrame) << c.what;
        EXPECT_TRUE(sound.isPlaying()) << c.what;
    }
}

}  // namespace
}  // namespace gloam::test
