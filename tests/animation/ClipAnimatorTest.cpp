/*
 * Plays clips on a small door and panel scene and checks the poses, times and events that result.
 * The fixture builds the scene and four clips, and each test starts a clip by name, advances the
 * runtime in fixed steps and reads the transforms or the probes' records. Two tests swap in their
 * own clips, and the last builds everything from scene text instead. Because the runtime drives
 * the animator, enabling and time scale are tested along with it.
 */
#include "AnimationProbe.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace gloam::test {
namespace {

// An eighth of a second is exact in binary, so summed times can be compared exactly; eight steps
// make one second.
constexpr float kStep = 0.125f;

AnimationTrack track(std::string path, AnimatedProperty property, std::vector<Keyframe> keys) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    // The width follows from the property, so each key must give as many values as that property
    // has channels.
    t.width = AnimationClip::widthOf(property);
    t.keys = std::move(keys);
    return t;
}

// A door on a hinge: the animator on the door, the panel (with a colour) below it.
class ClipAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops messages from earlier tests, which would otherwise upset the count of logged
        // lines.
        log::clearRecent();
        scene = &runtime.scenes().loadEmpty("Anim");
        door = &scene->createObject("Door");
        panel = &scene->createObject("Panel", &door->transform());
        probe = panel->addComponent<AnimProbe>();
        animator = door->addComponent<ClipAnimator>();

        open = clip("Open", 1.0f, WrapMode::Once);
        // The path is relative to the animator's object: "Panel" is the door's child, while the
        // empty path of the slide clips moves the door itself.
        open->tracks.push_back(track("Panel", AnimatedProperty::Rotation, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}));
        close = clip("Close", 1.0f, WrapMode::Once);
        close->tracks.push_back(track("Panel", AnimatedProperty::Rotation, {{0, {0, 90, 0}}, {1, {0, 0, 0}}}));
        slideA = clip("SlideA", 1.0f, WrapMode::Loop);
        // Each slide clip holds one fixed position, x 0 or x 4, so during a fade the door's x
        // depends on the blend alone.
        slideA->tracks.push_back(track("", AnimatedProperty::Position, {{0, {0, 0, 0}}, {1, {0, 0, 0}}}));
        slideB = clip("SlideB", 1.0f, WrapMode::Loop);
        slideB->tracks.push_back(track("", AnimatedProperty::Position, {{0, {4, 0, 0}}, {1, {4, 0, 0}}}));
        animator->clips = {open, close, slideA, slideB};
    }
    AnimationClip* clip(const char* name, float length, WrapMode wrap) {
        auto c = std::make_unique<AnimationClip>(name);
        c->length = length;
        c->wrap = wrap;
        // Ownership moves to the runtime's assets; the fixture keeps a plain pointer, which it
        // must not delete.
        return runtime.assets().add(std::move(c));
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kStep);
    }
    float panelYaw() const { return panel->transform().localEulerAngles().y; }

    Runtime runtime;
    Scene* scene = nullptr;
    SceneObject* door = nullptr;
    SceneObject* panel = nullptr;
    AnimProbe* probe = nullptr;
    ClipAnimator* animator = nullptr;
    AnimationClip *open = nullptr, *close = nullptr, *slideA = nullptr, *slideB = nullptr;
};

TEST_F(ClipAnimatorTest, AOnceClipMovesItsTrackAndEndsAtItsLengthOnItsLastPose) {
    animator->play("Open");
    // Four steps are 0.5 s, half of the clip, so the yaw is half of 90 degrees.
    steps(4);
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_NEAR(panelYaw(), 45.0f, 1e-3f);
    steps(4);
    EXPECT_FALSE(animator->isPlaying()) << "the clip has played its length";
    EXPECT_FALSE(animator->isPlaying("Open"));
    EXPECT_NEAR(panelYaw(), 90.0f, 1e-3f) << "it ends on its last key";
    steps(4);
    EXPECT_NEAR(panelYaw(), 90.0f, 1e-3f) << "and stays there";
}

TEST_F(ClipAnimatorTest, PlayGoesOnWithAPlayingClipAndRestartsAStoppedOne) {
    animator->play("Open");
    steps(2);
    animator->play("Open");
    steps(2);
    // Two steps before the second play and two after make 0.5 s; a restart would have left 0.25.
    EXPECT_DOUBLE_EQ(animator->time("Open"), 0.5) << "playing a playing clip does not restart it";
    animator->play("Close");
    EXPECT_FALSE(animator->isPlaying("Open")) << "play stops the others";
    steps(1);
    EXPECT_DOUBLE_EQ(animator->time("Close"), kStep);
    // Open was stopped at 0.5 by Close, so a time of 0 shows that play starts it afresh instead of
    // resuming.
    animator->play("Open");
    EXPECT_DOUBLE_EQ(animator->time("Open"), 0.0) << "a stopped clip starts again from its start";
}

TEST_F(ClipAnimatorTest, CrossFadeBlendsAndEndsOnTheNewClip) {
    animator->play("SlideA");
    steps(1);
    animator->crossFade("SlideB", 0.5f);
    // Two steps are 0.25 s of the 0.5 s fade, so both clips weigh one half: 0.5 * 0 + 0.5 * 4 = 2.
    // The next two steps finish the fade.
    steps(2);
    EXPECT_TRUE(animator->isPlaying("SlideA"));
    EXPECT_TRUE(animator->isPlaying("SlideB"));
    EXPECT_NEAR(door->transform().localPosition().x, 2.0f, 1e-4f) << "halfway through the fade, halfway between";
    steps(2);
    EXPECT_FALSE(animator->isPlaying("SlideA")) << "the old clip is gone when the fade ends";
    EXPECT_TRUE(animator->isPlaying("SlideB"));
    EXPECT_NEAR(door->transform().localPosition().x, 4.0f, 1e-4f);
}

TEST_F(ClipAnimatorTest, ClipLengthIgnoresSpeedWhichChangesHowLongItPlays) {
    animator->setSpeed("Open", 2.0f);
    EXPECT_FLOAT_EQ(animator->clipLength("Open"), 1.0f);
    animator->play("Open");
    // 0.5 s of game time at speed 2 covers the whole 1 s clip.
    steps(4);
    EXPECT_FALSE(animator->isPlaying()) << "at speed 2 a clip of 1 s plays in 0.5 s";

    // The earlier speed of 2 must survive; a NaN let in here would spoil every later clip time.
    animator->setSpeed("Open", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(animator->speed("Open"), 2.0f) << "a speed that is no number is refused";
    EXPECT_FLOAT_EQ(animator->clipLength("Nope"), 0.0f);
    // A second use of the unknown name, after clipLength has already logged it.
    animator->play("Nope");
    EXPECT_EQ(log::countOf("animation: ClipAnimator on 'Door' has no clip 'Nope' to measure (clips: Open, Close, SlideA, SlideB)"), 1)
        << "an unknown name is logged once, however often it is used";
}

TEST_F(ClipAnimatorTest, EventsFireOncePerPassInOrderThroughBindingsOrTheOwnObject) {
    AnimationClip* bob = clip("Bob", 1.0f, WrapMode::Loop);
    bob->addEvent(0.25f, "Left");
    bob->addEvent(0.75f, "Right");
    AnimationClip* stomp = clip("Stomp", 0.5f, WrapMode::Once);
    stomp->addEvent(0.25f, "FootStep");
    // Replaces the fixture's clips, so only these two can be played here.
    animator->clips = {bob, stomp};
    // Both named events go to the panel's probe, with the event's name as the argument.
    for (const char* name : {"Left", "Right"}) {
        AnimationEventBinding b;
        b.name = name;
        EventCall call;
        call.target = panel->handle();
        call.type = &AnimProbe::staticType();
        // The operation is looked up by its registered name, so this depends on the probe
        // registering "Hear".
        call.operation = call.type->operation("Hear");
        call.operationName = "Hear";
        call.args = {std::string(name)};
        b.calls.calls.push_back(call);
        animator->events.push_back(b);
    }
    // This second probe sits on the animator's own object. Events sent through bindings land on
    // the panel's probe and unbound ones here, so the two records tell the routes apart.
    auto* own = door->addComponent<AnimProbe>();

    animator->play("Bob");
    // Sixteen steps are 2 s, two passes of Bob, so each of its events fires twice.
    steps(16);
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"Left", "Right", "Left", "Right"}));

    // The fade lasts longer than the four steps that follow, so Bob is still fading while its time
    // passes Left again at 0.25 of a pass. The probe's count staying at 4 shows that the event is
    // held back.
    animator->crossFade("Stomp", 1.0f);
    steps(4);
    EXPECT_EQ(probe->heard.size(), 4u) << "a clip fading out no longer fires its events";
    EXPECT_EQ(own->heard, (std::vector<std::string>{"FootStep"})) << "an unbound event calls the operation on the own object";
}

TEST_F(ClipAnimatorTest, ADisabledAnimatorOrAPausedGameHoldsStill) {
    animator->play("Open");
    steps(2);
    animator->setEnabled(false);
    steps(4);
    // Only the two steps before disabling count: 0.25 s of the clip gives a quarter of 90 degrees.
    EXPECT_NEAR(panelYaw(), 22.5f, 1e-3f);
    EXPECT_DOUBLE_EQ(animator->time("Open"), 0.25);
    animator->setEnabled(true);
    // Enabled again, but with time stopped: the steps still run, each adding zero to the clip's
    // time.
    runtime.setTimeScale(0);
    steps(4);
    EXPECT_DOUBLE_EQ(animator->time("Open"), 0.25) << "clips run on scaled time";
    runtime.setTimeScale(1);
    steps(2);
    EXPECT_DOUBLE_EQ(animator->time("Open"), 0.5) << "and go on from where they were";
}

TEST_F(ClipAnimatorTest, ColourAlphaAndActiveTracksReachTheirTargets) {
    AnimationClip* fade = clip("Fade", 1.0f, WrapMode::Once);
    fade->tracks.push_back(track("Panel", AnimatedProperty::Color, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}));
    // The colour keys keep alpha at 1 throughout, so the 0.5 read below can only come from this
    // track.
    fade->tracks.push_back(track("Panel", AnimatedProperty::Alpha, {{0, {1}}, {1, {0}}}));
    fade->tracks.push_back(track("Panel", AnimatedProperty::Active, {{0, {1}}, {0.75f, {0}}}));
    animator->clips = {fade};
    animator->play("Fade");
    steps(4);
    EXPECT_NEAR(probe->color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(probe->color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(probe->color.a, 0.5f, 1e-5f) << "the alpha track wins over the colour's alpha";
    EXPECT_TRUE(panel->activeSelf());
    // Six steps in all reach 0.75 s, exactly the time of the key that turns the panel off. The
    // animator is on the door, so it is not switched off with it.
    steps(2);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ClipAnimatorTest, AScenePlaysItsDefaultClipAndBindsEventsToItsObjects) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(animations:
  - name: HeadBob
    length: 0.5
    wrap: loop
    tracks:
      - {path: Camera, property: position, keys: [[0, 0, 1.6, 0], [0.25, 0, 1.5, 0], [0.5, 0, 1.6, 0]]}
    events:
      - {time: 0.25, name: Step}
objects:
  - name: Player
    components:
      - ClipAnimator:
          clip: HeadBob
          events: [{name: Step, calls: [{target: Player/Camera, component: AnimProbe, call: Hear, arg: step}]}]
    children:
      - name: Camera
        components:
          - AnimProbe: {}
)", "Bob", &errors));
    // Loading the text gave the runtime a new scene, so the camera is looked up there and not
    // through the fixture's pointers.
    SceneObject* camera = runtime.scene()->findByPath("Player/Camera");
    ASSERT_NE(camera, nullptr);
    // Eight steps are 1 s, two passes of the 0.5 s clip, so Step fires twice and the camera is
    // back at its starting height.
    for (int i = 0; i < 8; ++i) runtime.step(kStep);
    EXPECT_EQ(camera->getComponent<AnimProbe>()->heard, (std::vector<std::string>{"step", "step"}));
    EXPECT_NEAR(camera->transform().localPosition().y, 1.6f, 1e-4f);
    // One more step is 0.125 s into the third pass, halfway between the keys at 1.6 and 1.5, hence
    // 1.55.
    runtime.step(kStep);
    EXPECT_NEAR(camera->transform().localPosition().y, 1.55f, 1e-4f);
}

}  // namespace
}  // namespace gloam::test
