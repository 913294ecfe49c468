// Clips made in code for a skeleton: a walk or run keeps each planted foot still on the
// ground while the body moves on at the gait's speed, the legs reach their feet, loops meet
// their start, a stand keeps the feet where they rest, a lunge carries the head forward; and
// scene files declare them or are told what is wrong.

#include "platform/animation/ClipAnimator.h"
#include "platform/animation/ProceduralClips.h"
#include "platform/animation/Skeleton.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gloam {
namespace {

// A tall figure: hips at 1.1 m, legs of two 0.5 m bones, long arms.
constexpr const char* kFigure = R"(
skeletons:
  - name: TestWalker
    bones:
      - {name: Hips, position: [0, 1.1, 0]}
      - {name: Spine, parent: Hips, position: [0, 0.25, 0]}
      - {name: Chest, parent: Spine, position: [0, 0.25, 0.05]}
      - {name: Neck, parent: Chest, position: [0, 0.3, 0.1]}
      - {name: Skull, parent: Neck, position: [0, 0.15, 0.1]}
      - {name: Jaw, parent: Skull, position: [0, -0.05, 0.05]}
      - {name: UpperArmL, parent: Chest, position: [-0.25, 0.2, 0]}
      - {name: ForearmL, parent: UpperArmL, position: [0, -0.45, 0]}
      - {name: HandL, parent: ForearmL, position: [0, -0.45, 0]}
      - {name: UpperArmR, parent: Chest, position: [0.25, 0.2, 0]}
      - {name: ForearmR, parent: UpperArmR, position: [0, -0.45, 0]}
      - {name: HandR, parent: ForearmR, position: [0, -0.45, 0]}
      - {name: ThighL, parent: Hips, position: [-0.12, -0.05, 0]}
      - {name: ShinL, parent: ThighL, position: [0, -0.5, 0.02]}
      - {name: FootL, parent: ShinL, position: [0, -0.47, -0.03]}
      - {name: ToeL, parent: FootL, position: [0, -0.07, 0.15]}
      - {name: ThighR, parent: Hips, position: [0.12, -0.05, 0]}
      - {name: ShinR, parent: ThighR, position: [0, -0.5, 0.02]}
      - {name: FootR, parent: ShinR, position: [0, -0.47, -0.03]}
      - {name: ToeR, parent: FootR, position: [0, -0.07, 0.15]}
animations:
  - name: TestWalk
    procedural: {kind: walk, skeleton: TestWalker, rootBone: Body/Hips, length: 1.2, speed: 1.1, stance: 0.62, lift: 0.1}
  - name: TestRun
    procedural: {kind: run, skeleton: TestWalker, rootBone: Body/Hips, length: 0.7, speed: 3.5, stance: 0.35, lift: 0.2, lean: 25, crouch: 0.1}
  - name: TestStand
    procedural: {kind: idle, skeleton: TestWalker, rootBone: Body/Hips, length: 7, tilt: 10, turn: 20, jaw: 10}
  - name: TestLunge
    procedural: {kind: lunge, skeleton: TestWalker, rootBone: Body/Hips, length: 2, reach: 0.6, jaw: 35, tilt: 2}
objects:
  - name: Figure
    components:
      - ClipAnimator: {clips: [TestWalk, TestRun, TestStand, TestLunge], playAutomatically: false}
    children:
      - name: Body
        children:
          - name: Hips
            position: [0, 1.1, 0]
            children:
              - name: Spine
                position: [0, 0.25, 0]
                children:
                  - name: Chest
                    position: [0, 0.25, 0.05]
                    children:
                      - name: Neck
                        position: [0, 0.3, 0.1]
                        children:
                          - name: Skull
                            position: [0, 0.15, 0.1]
                            children: [{name: Jaw, position: [0, -0.05, 0.05]}]
                      - name: UpperArmL
                        position: [-0.25, 0.2, 0]
                        children: [{name: ForearmL, position: [0, -0.45, 0], children: [{name: HandL, position: [0, -0.45, 0]}]}]
                      - name: UpperArmR
                        position: [0.25, 0.2, 0]
                        children: [{name: ForearmR, position: [0, -0.45, 0], children: [{name: HandR, position: [0, -0.45, 0]}]}]
              - name: ThighL
                position: [-0.12, -0.05, 0]
                children:
                  - name: ShinL
                    position: [0, -0.5, 0.02]
                    children: [{name: FootL, position: [0, -0.47, -0.03], children: [{name: ToeL, position: [0, -0.07, 0.15]}]}]
              - name: ThighR
                position: [0.12, -0.05, 0]
                children:
                  - name: ShinR
                    position: [0, -0.5, 0.02]
                    children: [{name: FootR, position: [0, -0.47, -0.03], children: [{name: ToeR, position: [0, -0.07, 0.15]}]}]
)";

// Tests share one loaded scene: they pick a clip by name, step the runtime by hand and read bone
// positions or asset keys. Nothing plays by itself, because the figure is declared with
// playAutomatically: false, so a test sees the rest pose until it calls play().
class ProceduralClipsTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs with a null animator.
    // The message after << is evaluated on failure alone, where errors is expected to hold the
    // reason.
    void SetUp() override {
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadFromText(kFigure, "Walker", &errors)) << errors.front().text();
        animator = runtime.scene()->findByPath("Figure")->getComponent<ClipAnimator>();
    }
    // World position of a bone, given its path below Hips, such as "ThighL/ShinL". The path is
    // looked up again on every call and the result is used unchecked, so a misspelt bone is not
    // reported as a test failure here.
    Vec3 at(const char* bone) {
        return runtime.scene()->findByPath((std::string("Figure/Body/Hips/") + bone).c_str())->transform().position();
    }
    Runtime runtime;
    // Points into the scene loaded by SetUp; the fixture does not own it.
    ClipAnimator* animator = nullptr;
};

// The clip animates the figure in place, so a planted foot slides backwards under a body that
// stays put. Adding the distance the body would have walked, speed times clip time, turns that
// into a ground position, which must then stay constant. The speed, length and stance in the table
// must match the clips declared in kFigure.
TEST_F(ProceduralClipsTest, APlantedFootStaysStillOnTheGroundWhileTheBodyMovesOn) {
    struct Gait {
        const char* clip;
        float speed, length, stance;
    } gaits[] = {{"TestWalk", 1.1f, 1.2f, 0.62f}, {"TestRun", 3.5f, 0.7f, 0.35f}};
    for (const Gait& g : gaits) {
        animator->play(g.clip);
        // One cycle is cut into 120 steps: 0.01 s for the walk's 1.2 s, about 0.0058 s for the
        // run's 0.7 s.
        const float dt = g.length / 120;
        // The left foot is planted from the start of the cycle to `stance` of it.
        float lowest = 1;
        // Zero stands for "no sample yet"; the first sample inside the window replaces it and the
        // later ones are measured against it.
        Vec3 first(0.0f);
        float worst = 0;
        for (int i = 0; i <= 120; ++i) {
            // The first step has no length, so the pose at the very start of the cycle is sampled
            // too.
            runtime.step(i == 0 ? 0.0f : dt);
            const float t = animator->clipTime(g.clip);
            // At t = 0.3 the walk adds 1.1 * 0.3 = 0.33 m. The offset follows the clip's own time,
            // so it starts over together with the clip if the last step wraps.
            const Vec3 ball = at("ThighL/ShinL/FootL/ToeL") + Vec3(0, 0, g.speed * t);  // where it is on the ground
            lowest = std::min(lowest, ball.y);
            const float share = t / g.length;
            // Just the early part of the stance is held to the slide limit: shares 0.02 to 0.341
            // for the walk (0.62 * 0.55) and 0.02 to 0.1925 for the run. That is steps 3 to 40 and
            // 3 to 23. The lowest point above is taken over the whole cycle instead.
            if (share > 0.02f && share < g.stance * 0.55f) {
                if (first == Vec3(0.0f)) first = ball;
                worst = std::max(worst, glm::length(ball - first));
            }
        }
        EXPECT_LT(worst, 0.01f) << g.clip << ": the planted foot slides";
        EXPECT_NEAR(lowest, 0.0f, 0.02f) << g.clip << ": the foot stands on the ground";
        // Read at the end of the cycle: the two feet must not be side by side, as they would be if
        // both legs moved in step.
        EXPECT_GT(std::abs(at("ThighL/ShinL/FootL").z - at("ThighR/ShinR/FootR").z), 0.0f) << g.clip;
    }
}

// Checks the generated keys first, then the pose they give when played. The skeleton has 20 bones
// and 21 tracks are expected, so a bone added to kFigure changes that count as well.
TEST_F(ProceduralClipsTest, TheLegsReachTheirFeetAndTheLoopMeetsItsStart) {
    const AnimationClip* walk = runtime.assets().find<AnimationClip>("TestWalk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->wrap, WrapMode::Loop);
    EXPECT_FLOAT_EQ(walk->length, 1.2f);
    // A looping clip jumps from its last key to its first, so the two must agree in every channel
    // or the pose would jerk once a cycle. A track's width says how many channels of a key's value
    // are in use.
    for (const AnimationTrack& t : walk->tracks) {
        ASSERT_GE(t.keys.size(), 30u) << t.path;
        for (int c = 0; c < t.width; ++c) {
            EXPECT_FLOAT_EQ(t.keys.front().value[c], t.keys.back().value[c]) << t.path << " does not close its loop";
            for (const Keyframe& k : t.keys) ASSERT_TRUE(std::isfinite(k.value[c])) << t.path;
        }
    }
    // Every bone of the skeleton has a track, so a clip blended with this one moves them all.
    EXPECT_EQ(walk->tracks.size(), 21u);
    // The bones keep their lengths: the thigh stays 0.5 from the knee whatever the pose.
    animator->play("TestWalk");
    // 40 steps of 0.03 s make 1.2 s, one whole cycle.
    for (int i = 0; i < 40; ++i) {
        runtime.step(0.03f);
        // The shin's offset from the thigh is (0, -0.5, 0.02), and the root of 0.25 + 0.0004 is
        // 0.5004.
        EXPECT_NEAR(glm::length(at("ThighL/ShinL") - at("ThighL")), 0.5004f, 1e-3f);
        // Keeps the knee from swinging up too far in front: 0.45 of 0.5004 is a thigh about 64
        // degrees from straight down.
        EXPECT_LT(at("ThighL/ShinL").z - at("ThighL").z, 0.45f);
    }
}

TEST_F(ProceduralClipsTest, StandingKeepsTheFeetWhereTheyRestAndTheHeadMoving) {
    animator->play("TestStand");
    // The sum of the offsets from Hips to FootL: y is 1.1 - 0.05 - 0.5 - 0.47 = 0.08 and z is 0.02
    // - 0.03 = -0.01. It must follow changes to the bones in kFigure.
    const Vec3 restFoot(-0.12f, 0.08f, -0.01f);
    float headTurn = 0;
    // 70 steps of 0.1 s cover the clip's 7 s once.
    for (int i = 0; i < 70; ++i) {
        runtime.step(0.1f);
        EXPECT_LT(glm::length(at("ThighL/ShinL/FootL") - restFoot), 0.002f);
        const Vec3 face = runtime.scene()->findByPath("Figure/Body/Hips/Spine/Chest/Neck/Skull")->transform().forward();
        // The yaw of the face, zero when looking along +z. The largest turn to either side is
        // kept, since the head may be back near the middle when the loop ends.
        headTurn = std::max(headTurn, std::abs(std::atan2(face.x, face.z)));
    }
    EXPECT_GT(glm::degrees(headTurn), 12.0f) << "the head turns and tilts";
}

TEST_F(ProceduralClipsTest, ALungeCarriesTheHeadForwardWithTheJawOpenAndHoldsThere) {
    // Taken before play(), so this is the rest position, with z at 0.05 + 0.1 + 0.1 = 0.25.
    const Vec3 head = at("Spine/Chest/Neck/Skull");
    animator->play("TestLunge");
    // 60 steps of 1/30 s reach the end of the 2 s clip. Rounding may land slightly past it, which
    // does no harm because a clamped clip holds its last pose.
    for (int i = 0; i < 60; ++i) runtime.step(1.0f / 30);
    const Vec3 lunged = at("Spine/Chest/Neck/Skull");
    EXPECT_GT(lunged.z - head.z, 0.6f) << "at least its reach";
    const Vec3 jaw = runtime.scene()->findByPath("Figure/Body/Hips/Spine/Chest/Neck/Skull/Jaw")->transform().localEulerAngles();
    EXPECT_GT(std::fmod(jaw.x + 360.0f, 360.0f), 25.0f);
    // The scene text names no wrap mode, so Clamp comes from the lunge kind, as Loop does for the
    // walk.
    EXPECT_EQ(runtime.assets().find<AnimationClip>("TestLunge")->wrap, WrapMode::Clamp);
}

TEST_F(ProceduralClipsTest, AProceduralClipThatCannotBeMadeIsRefusedAtItsPlace) {
    struct Case {
        const char* motion;
        const char* message;
    } cases[] = {
        {"{kind: dance, skeleton: TestWalker, rootBone: Body/Hips}", "kind 'dance' is none of walk, run, idle, lunge"},
        {"{kind: walk, skeleton: Nobody, rootBone: Body/Hips}", "no skeleton named 'Nobody'"},
        {"{kind: walk, skeleton: TestWalker, rootBone: Body/Spine}", "does not end at the skeleton's first bone 'Hips'"},
        {"{kind: walk, skeleton: TestWalker, rootBone: Hips, stance: 1}", "stance is a share"},
        {"{kind: walk, skeleton: TestWalker, rootBone: Hips, length: 0}", "length is 0.2..60"},
        {"{kind: walk, skeleton: TestWalker, rootBone: Hips, pace: 2}", "has no field 'pace'"},
    };
    // Keeps the skeletons section and cuts off the rest, so TestWalker still resolves and the one
    // clip added below is what gets refused.
    const std::string head = std::string(kFigure).substr(0, std::string(kFigure).find("animations:"));
    for (const Case& c : cases) {
        std::vector<DocError> errors;
        // The line breaks and indentation are part of the YAML: "procedural" has to line up with
        // "name" to belong to the same clip.
        const std::string text = head + "animations:\n  - name: Bad\n    procedural: " + c.motion + "\nobjects: []\n";
        EXPECT_FALSE(runtime.scenes().loadFromText(text, "Bad", &errors)) << c.motion;
        // Must stop the test, since front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.motion;
        EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << errors.front().message;
    }
    std::vector<DocError> errors;
    // The motion itself is acceptable here; the refusal comes from the length given beside
    // procedural instead of inside it.
    EXPECT_FALSE(runtime.scenes().loadFromText(
        head + "animations:\n  - {name: Bad, length: 2, procedural: {kind: walk, skeleton: TestWalker, rootBone: Hips}}\nobjects: []\n",
        "Bad", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().message.find("a procedural clip makes its own length"), std::string::npos);
}

}  // namespace
}  // namespace gloam
