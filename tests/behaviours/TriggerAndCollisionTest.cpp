/*
 * Checks what a trigger volume does when a visitor enters it and what a wall does when a crate
 * hits it. The trigger tests share one scene, loaded in SetUp, and move the visitor in and out by
 * setting its position. The collision tests build their scene text from a speed and an optional
 * enemy part, step it for two seconds and gather the one-shot sounds that started. Both collision
 * tests go through the same table of speeds.
 */
#include "BehaviourTestSupport.h"

#include "enemy/Enemy.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Registry.h"

#include <fmt/format.h>

#include <algorithm>

namespace gloam::test {
namespace {

// One volume carrying the three trigger components, undrawn by DisableOnGame, and a
// visitor that walks into it.
const char* kVolumeScene = R"(
sounds:
  - {name: Creak, length: 1.5}
objects:
  - {name: Scare, active: false}
  - name: Speaker
    components:
      - SoundEmitter: {clip: Creak}
  - name: Swing
    components:
      - StateAnimator: {}
  - name: Volume
    layer: Trigger
    position: [0, 1, 5]
    components:
      - BoxCollider: {size: [2, 2, 2], isTrigger: true}
      - MeshRenderer: {mesh: box}
      - DisableOnGame
      - ActOnEnter: {m_GO: Scare}
      - PlaySoundOnEnter: {Sonido: Speaker}
      - StopAnimOnEnter: {m_animator: Swing}
  - name: Visitor
    position: [0, 1, 0]
    components:
      - CharacterMover: {}
)";

// The volume is a 2 m cube centred on z 5, so it spans z 4 to 6 and the visitor's two places, z 5
// and z 0, are clearly in and out. Each move is a jump followed by two frames, and results are
// read only after those frames.
class TriggerTest : public BehaviourTest {
protected:
    void SetUp() override {
        BehaviourTest::SetUp();
        loadText(kVolumeScene);
    }
    void walkIn() {
        object("Visitor").transform().setPosition({0, 1, 5});
        frames(2);
    }
    void walkOut() {
        object("Visitor").transform().setPosition({0, 1, 0});
        frames(2);
    }
    bool scareShown() { return object("Scare").activeSelf(); }
    bool soundPlaying() { return component<SoundEmitter>("Speaker").isPlaying(); }
    bool swingRunning() { return component<StateAnimator>("Swing").enabled(); }
};

TEST_F(TriggerTest, OnlyThePlayerSetsOffTheVolumesAndItDoesSoOnEveryEntry) {
    // Undrawn, yet its collider reports the entries below.
    EXPECT_FALSE(component<MeshRenderer>("Volume").enabled());
    struct Case {
        const char* tag;
        bool acts;
    };
    // The tag has to match exactly: "player" in lower case sets off nothing. The cases share one
    // scene, so they rely on the reset at the end of each entry.
    for (const Case& c : {Case{"Enemy", false}, Case{"Untagged", false}, Case{"player", false}, Case{"Player", true}}) {
        SCOPED_TRACE(c.tag);
        object("Visitor").setTag(c.tag);
        for (int entry = 1; entry <= 2; ++entry) {
            SCOPED_TRACE(fmt::format("entry {}", entry));
            walkIn();
            EXPECT_EQ(scareShown(), c.acts) << "ActOnEnter";
            EXPECT_EQ(soundPlaying(), c.acts) << "PlaySoundOnEnter";
            // Inverted because this component acts by disabling the animator: it keeps running
            // just when the visitor is ignored.
            EXPECT_EQ(swingRunning(), !c.acts) << "StopAnimOnEnter";
            walkOut();
            // Undone between entries, so the second entry has to act again.
            object("Scare").setActive(false);
            component<SoundEmitter>("Speaker").stop();
            component<StateAnimator>("Swing").setEnabled(true);
        }
    }
}

TEST_F(TriggerTest, PlayingTheSoundAgainStartsItFromItsBeginning) {
    object("Visitor").setTag("Player");
    walkIn();
    walkOut();
    // With the four frames of walking in and out, the 1.5 s sound is now a little under 0.6 s in
    // and still playing. Entering again must bring its time back to near zero, where a sound left
    // running would be past 0.5 s.
    run(0.5f);
    const float before = component<SoundEmitter>("Speaker").time();
    ASSERT_GT(before, 0.4f);
    walkIn();
    EXPECT_LT(component<SoundEmitter>("Speaker").time(), 0.1f);
}

// A crate driven at a wall that carries the collision sound.
std::string hitScene(float speed, bool withEnemyCall) {
    // Doubled braces come out of the formatting as single ones. The first placeholder continues
    // the wall's component list with EnemyCall and then adds the monster as an object of its own;
    // that text is an argument, so its braces stay single. The second placeholder is the crate's
    // speed.
    return fmt::format(R"(
sounds:
  - {{name: Thud, length: 0.7}}
objects:
  - name: Wall
    position: [0, 0, 3]
    components:
      - BoxCollider: {{size: [4, 4, 1]}}
      - CollideEvent: {{collideSound: Thud}}
{}
  - name: Crate
    components:
      - BoxCollider: {{size: [0.5, 0.5, 0.5]}}
      - Rigidbody: {{useGravity: false, velocity: [0, 0, {}]}}
)",
                       withEnemyCall ? R"(      - EnemyCall
  - name: Monster
    tag: Enemy
    position: [20, 0, 0]
    components:
      - Enemy: {enabled: false})"
                                     : "",
                       speed);
}

// Runs the crate into the wall for two seconds; returns the collision sounds started.
std::vector<Voice> hitWall(Runtime& runtime, float speed, bool withEnemyCall) {
    std::vector<DocError> errors;
    const bool loaded = runtime.scenes().loadFromText(hitScene(speed, withEnemyCall), "Hit", &errors);
    for (const DocError& e : errors) ADD_FAILURE() << e.text();
    if (!loaded) return {};
    std::vector<Voice> started;
    // Voices are collected after every step because the 0.7 s sound can be over before the two
    // seconds are. A voice is seen in many steps, so its id keeps it from being counted more than
    // once.
    for (int i = 0; i < 120; ++i) {
        runtime.step(1.0f / 60.0f);
        for (const Voice& v : AudioWorld::of(*runtime.scene())->voices())
            if (v.kind == VoiceKind::PointOneShot &&
                std::none_of(started.begin(), started.end(), [&](const Voice& s) { return s.id == v.id; }))
                started.push_back(v);
    }
    return started;
}

struct HitCase {
    float speed;
    bool heard;
};
// 2.0 and 2.01 bracket the limit: a speed of exactly 2 stays silent.
const HitCase kHits[] = {{1.0f, false}, {2.0f, false}, {2.01f, true}, {6.0f, true}};

TEST(CollideEventTest, OnlyAHitFasterThanTwoIsHeardAndWithoutAnEnemyCallTheCallFailsAfterTheSound) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.speed);
        // This test has no fixture to clear the log, and a line left from the previous speed would
        // be counted again.
        log::clearRecent();
        Runtime runtime;
        const std::vector<Voice> sounds = hitWall(runtime, c.speed, false);
        int failedCalls = 0;
        for (const std::string& line : log::recent()) failedCalls += line.find("reference 'EnemyCall'") != std::string::npos;
        // Stops the test on a wrong count, so that sounds[0] below is read only when there is one.
        ASSERT_EQ(sounds.size(), c.heard ? 1u : 0u);
        EXPECT_EQ(failedCalls, c.heard ? 1 : 0);
        if (c.heard) {
            EXPECT_EQ(sounds[0].position, Vec3(0, 0, 3)) << "at the wall's own position, not the contact";
        }
    }
}

// The monsters' call comes with the monster code; until it is part of the build there is
// no EnemyCall to put on the wall.
TEST(CollideEventTest, AHardHitCallsTheMonstersToTheObject) {
    if (!Registry::instance().find("EnemyCall")) GTEST_SKIP() << "EnemyCall is not part of this build";
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.speed);
        Runtime runtime;
        const std::vector<Voice> sounds = hitWall(runtime, c.speed, true);
        EXPECT_EQ(sounds.size(), c.heard ? 1u : 0u);
        const Enemy* monster = runtime.scene()->findFirst<Enemy>();
        ASSERT_NE(monster, nullptr);
        // The monster stands 20 m off to the side with its Enemy component disabled, so the call
        // has to reach it regardless of both. The point it is given is the wall's position, the
        // same one the sound plays at.
        EXPECT_EQ(monster->searchPlayer, c.heard);
        if (c.heard) {
            EXPECT_EQ(monster->lastSeenPoint(), Vec3(0, 0, 3));
        }
    }
}

}  // namespace
}  // namespace gloam::test
