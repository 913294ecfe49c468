/*
 * Drives a StateAnimator by hand and checks its parameters, its transitions and the pose its clips
 * give. Tests write parameters or fill in states and transitions, then advance the runtime in
 * fixed steps and read back the state, its time and the lever's rotation. Within one step a
 * transition is decided first and the new state's clip then advances by that same step, and the
 * expected angles depend on this order. Further tests declare an animator in scene text and check
 * the message for a bad one.
 */
#include "AnimationProbe.h"

#include "platform/animation/StateAnimator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gloam::test {
namespace {

// An eighth of a second is exact in binary, so eight steps add up to exactly 1 and comparisons
// with clip ends and fade shares meet no rounding drift.
constexpr float kStep = 0.125f;

class StateAnimatorTest : public ::testing::Test {
protected:
    // Old log lines are dropped first, so that a test counting messages counts its own. The Pull
    // clip turns the lever from 0 to 80 degrees in one second, which is 10 degrees per kStep at
    // normal speed, and has an event at its very end.
    void SetUp() override {
        log::clearRecent();
        scene = &runtime.scenes().loadEmpty("States");
        lever = &scene->createObject("Lever");
        animator = lever->addComponent<StateAnimator>();

        auto c = std::make_unique<AnimationClip>("Pull");
        c->length = 1.0f;
        AnimationTrack t;
        t.property = AnimatedProperty::Rotation;
        t.keys = {{0, {0, 0, 0}}, {1, {80, 0, 0}}};
        c->tracks.push_back(t);
        c->addEvent(1.0f, "FootStep");
        // The asset store takes over the clip; pull is a plain pointer for the tests to put into
        // states.
        pull = runtime.assets().add(std::move(c));
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kStep);
    }

    Runtime runtime;
    Scene* scene = nullptr;
    SceneObject* lever = nullptr;
    StateAnimator* animator = nullptr;
    AnimationClip* pull = nullptr;
};

// Damping has to depend on elapsed time, not on the number of calls, or a faster display would
// change how quickly a value settles.
TEST_F(StateAnimatorTest, DampedFloatsApproachTheirTargetAlongTheFrameTime) {
    // The same second cut into different frames lands in nearly the same place.
    float reached[3];
    const float dts[] = {1.0f / 30, 1.0f / 60, 1.0f / 144};
    for (int k = 0; k < 3; ++k) {
        // The form without damping sets the value at once, so each frame rate starts again from
        // zero.
        animator->setFloat("Speed", 0.0f);
        float previous = 0;
        // 0.4 s is 12, 24 or 58 frames. The last is rounded up from 57.6, so that run lasts
        // slightly longer, which the tolerance below has to allow for.
        const int frames = static_cast<int>(std::lround(0.4f / dts[k]));
        for (int i = 0; i < frames; ++i) {
            animator->setFloat("Speed", 5.0f, 0.2f, dts[k]);
            const float v = animator->getFloat("Speed");
            EXPECT_GE(v, previous) << "it moves toward the target, never away";
            EXPECT_LE(v, 5.0f) << "and never overshoots";
            previous = v;
        }
        reached[k] = previous;
    }
    EXPECT_NEAR(reached[0], reached[2], 0.05f);
    EXPECT_GT(reached[1], 2.5f) << "two damping times cover most of the way";
    // 200 frames at 1/60 s are about 3.3 s, more than 16 damping times.
    for (int i = 0; i < 200; ++i) animator->setFloat("Speed", 5.0f, 0.2f, 1.0f / 60);
    EXPECT_NEAR(animator->getFloat("Speed"), 5.0f, 1e-3f) << "it converges";

    animator->setFloat("Speed", 0.0f);
    animator->setFloat("Speed", 5.0f, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.0f) << "no frame time, no movement";
    animator->setFloat("Speed", 3.0f, 0.0f, 1.0f / 60);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 3.0f) << "no damping time sets it at once";
}

TEST_F(StateAnimatorTest, ParametersAreMadeOnFirstWriteAndKeepTheirKind) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(animator->hasParameter("Fury"));
    animator->setBool("Fury", true);
    animator->setInt("ActionId", 3);
    EXPECT_TRUE(animator->getBool("Fury"));
    EXPECT_EQ(animator->getInt("ActionId"), 3);

    animator->setFloat("Fury", 2.0f);
    // The same refused write is made twice, yet one log line is expected: code writing the wrong
    // kind every frame must not flood the log.
    animator->setFloat("Fury", 2.0f);
    EXPECT_TRUE(animator->getBool("Fury")) << "a write of the wrong kind is refused";
    EXPECT_EQ(log::countOf("animation: StateAnimator on 'Lever': parameter 'Fury' is a bool, not a float; the write is refused"), 1);

    animator->setFloat("Speed", 1.0f);
    // First a target that is no number, then a frame time that is none. Either would otherwise
    // spread into the stored value and stay there.
    animator->setFloat("Speed", nan, 0.2f, 0.016f);
    animator->setFloat("Speed", 2.0f, 0.2f, nan);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 1.0f) << "values that are no number are refused";
    EXPECT_EQ(animator->getInt("Missing"), 0);

    // A float read as an int is cut towards zero and held within int.
    const std::pair<float, int> asInt[] = {{2.7f, 2}, {-2.7f, -2}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}};
    // Converting a float outside int's range is undefined in C++, so getInt has to limit it first:
    // 1e20 reads as the largest int and -1e20 as the lowest.
    for (const auto& [value, expected] : asInt) {
        animator->setFloat("Speed", value);
        EXPECT_EQ(animator->getInt("Speed"), expected) << value;
    }
}

// An exit time of -1 lets a transition go as soon as its conditions hold; 1.0 makes it wait for
// one full length of the clip as well. "Any" as the source matches whichever state is current.
// Reset is not declared and comes into being when it is first written.
TEST_F(StateAnimatorTest, TransitionsFollowTheParametersAndStatesPlayTheirClips) {
    animator->parameters.push_back({"Apagado", ParameterType::Bool});
    animator->states = {{"Idle", nullptr, 1, true, ""}, {"Off", pull, 1, false, ""}, {"Restart", nullptr, 1, true, ""}};
    animator->transitions = {
        {"Idle", "Off", {{"Apagado", ConditionMode::If, 0}}, -1},
        {"Off", "Idle", {{"Apagado", ConditionMode::IfNot, 0}}, 1.0f},  // only once the pull has played out
        {"Any", "Restart", {{"Reset", ConditionMode::Greater, 0.5f}}, -1},
    };
    auto* probe = lever->addComponent<AnimProbe>();
    steps(1);
    EXPECT_EQ(animator->currentState(), "Idle") << "the first state is the default";

    animator->setBool("Apagado", true);
    // The first of these steps enters Off and already advances the clip, so four steps give 0.5 s
    // and 40 degrees.
    steps(4);
    EXPECT_EQ(animator->currentState(), "Off");
    EXPECT_NEAR(lever->transform().localEulerAngles().x, 40.0f, 1e-3f) << "the state plays its clip from its first frame";
    animator->setBool("Apagado", false);
    // These steps bring the clip to exactly 1.0 and fire its event. The last of them decided on
    // the transition at 0.875, so leaving takes one more step.
    steps(4);
    EXPECT_EQ(animator->currentState(), "Off") << "the way back waits for the clip's end";
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"FootStep"})) << "a state's clip fires its events";
    steps(1);
    EXPECT_EQ(animator->currentState(), "Idle");
    // Idle has no clip to write a pose, so the lever stays where Pull left it.
    EXPECT_NEAR(lever->transform().localEulerAngles().x, 80.0f, 1e-3f) << "a clip that does not loop holds its last pose";

    animator->setFloat("Reset", 1.0f);
    steps(1);
    EXPECT_EQ(animator->currentState(), "Restart") << "from any state";
    // play() switches without a step and without conditions, and starts the state at time zero.
    animator->play("Off");
    EXPECT_EQ(animator->currentState(), "Off");
    EXPECT_DOUBLE_EQ(animator->stateTime(), 0.0);
}

TEST_F(StateAnimatorTest, ADisabledAnimatorHoldsItsStateAndPose) {
    animator->states = {{"Still", nullptr, 1, true, ""}, {"Pulling", pull, 1, true, ""}};
    animator->transitions = {{"Still", "Pulling", {{"Go", ConditionMode::If, 0}}, -1}};
    animator->setEnabled(false);
    animator->setBool("Go", true);
    // Half a second passes while disabled and must count for nothing, neither for the transition
    // nor for the clip.
    steps(4);
    EXPECT_NE(animator->currentState(), "Pulling");
    EXPECT_FLOAT_EQ(lever->transform().localEulerAngles().x, 0.0f);
    animator->setEnabled(true);
    // The parameter written while disabled still counts. The first enabled step takes the
    // transition, and three steps give 0.375 s, or 30 degrees; any time carried over would show as
    // a larger angle.
    steps(3);
    EXPECT_EQ(animator->currentState(), "Pulling");
    EXPECT_NEAR(lever->transform().localEulerAngles().x, 30.0f, 1e-3f);
}

TEST_F(StateAnimatorTest, ASceneDeclaresParametersStatesAndTransitions) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(objects:
  - name: Monster
    components:
      - StateAnimator:
          parameters: [{name: Fury, bool: false}, {name: MoveSpeed, float: 0.5}, {name: ActionId, int: 2}]
          states: [{name: Walk}, {name: Run, speed: 1.5}]
          defaultState: Walk
          transitions: [{from: Walk, to: Run, conditions: [{parameter: Fury, mode: If}]}]
)", "Monster", &errors));
    auto* monster = runtime.scene()->findObject("Monster")->getComponent<StateAnimator>();
    EXPECT_FALSE(monster->getBool("Fury"));
    EXPECT_FLOAT_EQ(monster->getFloat("MoveSpeed"), 0.5f);
    EXPECT_EQ(monster->getInt("ActionId"), 2);
    // The default state is current straight after loading, before any step.
    EXPECT_EQ(monster->currentState(), "Walk");
    monster->setBool("Fury", true);
    runtime.step(kStep);
    EXPECT_EQ(monster->currentState(), "Run");

    // Cleared so that errors[0] below belongs to the second load.
    errors.clear();
    EXPECT_FALSE(runtime.scenes().loadFromText(R"(objects:
  - name: Monster
    components:
      - StateAnimator: {parameters: [{name: Fury, bool: false, int: 1}]}
)", "Bad", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].text().find("a parameter has exactly one of bool:, int: or float:"), std::string::npos)
        << errors[0].text();
}

TEST_F(StateAnimatorTest, ATransitionWithADurationCrossFadesAndASpeedParameterPacesAState) {
    // Makes a clip with a single key, a constant pose, so that during a fade the angle shows the
    // blend weight alone.
    auto held = [&](const char* name, float degrees) {
        auto c = std::make_unique<AnimationClip>(name);
        c->length = 1.0f;
        c->wrap = WrapMode::Loop;
        AnimationTrack t;
        t.property = AnimatedProperty::Rotation;
        t.keys = {{0, {degrees, 0, 0}}};
        c->tracks.push_back(t);
        return runtime.assets().add(std::move(c));
    };
    AnimationClip* rest = held("Rest", 0);
    AnimationClip* bent = held("Bent", 80);
    animator->states = {{"Rest", rest, 1, true, ""}, {"Bend", bent, 1, true, ""}, {"Pull", pull, 0.5f, true, "Speed"}};
    AnimatorTransition fade{"Rest", "Bend", {{"Go", ConditionMode::If, 0}}, -1};
    // With a half-second fade, each kStep adds a quarter to the weight.
    fade.duration = 0.5f;
    animator->transitions = {fade, {"Bend", "Pull", {{"Pull", ConditionMode::If, 0}}, -1}};
    // Settles the animator in Rest before Go is set, so there is a state to fade from.
    steps(1);
    animator->setBool("Go", true);
    // The target counts as the current state from the first step of the fade, and that step
    // already adds its quarter: 20, 40, 60, then 80 degrees.
    for (float share : {0.25f, 0.5f, 0.75f, 1.0f}) {
        steps(1);
        EXPECT_EQ(animator->currentState(), "Bend");
        EXPECT_NEAR(lever->transform().localEulerAngles().x, 80.0f * share, 1e-3f) << "a quarter more each eighth second";
        EXPECT_FLOAT_EQ(animator->fadeWeight(), share);
    }
    steps(1);
    EXPECT_EQ(animator->fadingState(), "") << "the fade is over";

    // Speed 0.5 times the parameter: at 4 the pull runs twice as fast as the clock, at 0 it holds.
    animator->setFloat("Speed", 4.0f);
    animator->setBool("Pull", true);
    // The state's speed multiplies the parameter: 0.125 s * 0.5 * 4 = 0.25 s of clip time in one
    // step.
    steps(1);
    EXPECT_EQ(animator->currentState(), "Pull") << "a transition without a duration switches at once";
    EXPECT_NEAR(animator->stateTime(), 0.25, 1e-6);
    animator->setFloat("Speed", 0.0f);
    steps(2);
    EXPECT_NEAR(animator->stateTime(), 0.25, 1e-6);
}

}  // namespace
}  // namespace gloam::test
