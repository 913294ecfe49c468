/*
 * Checks playback by stepping a Runtime by hand and reading the result from two sides: the
 * emitter's own state, and the voices and one-shots its scene's AudioWorld keeps. No output is
 * opened, so nothing here depends on a sound device. The fixture gives each test a fresh scene
 * with one emitter, whose clip lasts one second; a quarter-second clip serves for one-shots. Time
 * moves only through steps(), so each expected time is a count of steps times kStep.
 */
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gloam::test {
namespace {

// Eight steps make the 1 s of `clip`, two make the 0.25 s of `shortClip`.
constexpr float kStep = 0.125f;  // exact in binary, so clip ends fall on a known frame

class SoundEmitterTest : public ::testing::Test {
protected:
    // The log is cleared first, so the tests that count log lines see only what they caused
    // themselves.
    void SetUp() override {
        log::clearRecent();
        scene = &runtime.scenes().loadEmpty("Audio");
        speaker = &scene->createObject("Speaker");
        speaker->transform().setPosition({1, 2, 3});
        emitter = speaker->addComponent<SoundEmitter>();
        emitter->setClip(&clip);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kStep);
    }
    // Gives the first voice of that kind, or null when none is listed; tests use the null to show
    // that a sound has ended.
    const Voice* voiceOf(VoiceKind kind) const {
        for (const Voice& v : AudioWorld::of(*scene)->voices())
            if (v.kind == kind) return &v;
        return nullptr;
    }

    Runtime runtime;
    Scene* scene = nullptr;
    SceneObject* speaker = nullptr;
    SoundEmitter* emitter = nullptr;
    SoundClip clip{"Bell", 1.0f};
    SoundClip shortClip{"Tick", 0.25f};
};

TEST_F(SoundEmitterTest, AClipPlaysToItsLengthThenStopsUnlessItLoops) {
    emitter->play();
    // Seven steps reach 0.875 s, one short of the end. The eighth reaches 1.0 s, which ends the
    // clip and puts its time back to 0.
    steps(7);
    EXPECT_TRUE(emitter->isPlaying());
    EXPECT_FLOAT_EQ(emitter->time(), 0.875f);
    steps(1);
    EXPECT_FALSE(emitter->isPlaying()) << "a one-shot clip ends at its length";
    EXPECT_FLOAT_EQ(emitter->time(), 0.0f);
    EXPECT_EQ(voiceOf(VoiceKind::Emitter), nullptr) << "an ended clip is no voice any more";

    emitter->loop = true;
    emitter->play();
    // Ten steps are 1.25 s, which wraps round the one-second clip to 0.25.
    steps(10);
    EXPECT_TRUE(emitter->isPlaying()) << "a looping clip goes on past its length";
    EXPECT_FLOAT_EQ(emitter->time(), 0.25f);

    emitter->loop = false;
    emitter->setPitch(2.0f);
    emitter->play();
    // Four steps are 0.5 s of real time, and at pitch 2 that covers the whole second of the clip.
    steps(4);
    EXPECT_FALSE(emitter->isPlaying()) << "pitch 2 plays the clip in half the time";
}

TEST_F(SoundEmitterTest, PauseHoldsTheTimeAndResumeGoesOn) {
    emitter->play();
    steps(2);
    emitter->pause();
    // Twenty steps are 2.5 s, long enough to end the clip if the pause did not hold it at 0.25.
    steps(20);
    EXPECT_FALSE(emitter->isPlaying());
    EXPECT_TRUE(emitter->isPaused());
    EXPECT_FLOAT_EQ(emitter->time(), 0.25f);
    ASSERT_NE(voiceOf(VoiceKind::Emitter), nullptr);
    EXPECT_TRUE(voiceOf(VoiceKind::Emitter)->paused);

    emitter->resume();
    steps(2);
    EXPECT_TRUE(emitter->isPlaying());
    EXPECT_FLOAT_EQ(emitter->time(), 0.5f);
    // Kept from before the restart, so that the id after play() can be compared with it.
    const uint64_t id = emitter->voiceId();
    emitter->play();
    EXPECT_FLOAT_EQ(emitter->time(), 0.0f) << "play restarts";
    EXPECT_NE(emitter->voiceId(), id) << "a restart is a new voice for the output";
}

TEST_F(SoundEmitterTest, SoundRunsOnRealTimeWhenTheGameIsPaused) {
    runtime.setTimeScale(0);
    emitter->play();
    // With a time scale of 0 the game's time stands still, yet four steps still move the clip on
    // by 4 * 0.125 = 0.5 s.
    steps(4);
    EXPECT_TRUE(emitter->isPlaying());
    EXPECT_FLOAT_EQ(emitter->time(), 0.5f);
}

TEST_F(SoundEmitterTest, DisablingOrDeactivatingStopsAndPlayOnEnablePlaysAgain) {
    emitter->playOnEnable = true;
    emitter->play();
    steps(1);
    emitter->setEnabled(false);
    EXPECT_FALSE(emitter->isPlaying());
    EXPECT_FLOAT_EQ(emitter->time(), 0.0f);
    // The emitter's own state is back to 0 at once; the list of voices is looked at after a step.
    steps(1);
    EXPECT_EQ(voiceOf(VoiceKind::Emitter), nullptr);

    emitter->setEnabled(true);
    EXPECT_TRUE(emitter->isPlaying()) << "enabled with playOnEnable, it plays";
    speaker->setActive(false);
    EXPECT_FALSE(emitter->isPlaying());
    // Cleared while the object is inactive: coming back then shows that having played before is
    // not enough to start the emitter again.
    emitter->playOnEnable = false;
    speaker->setActive(true);
    EXPECT_FALSE(emitter->isPlaying());
}

TEST_F(SoundEmitterTest, VolumeStaysWithinRangeAndRefusesWhatIsNoNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float set, expect;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {nan, 1.0f}, {inf, 1.0f}};
    for (const Case& c : cases) {
        // Each case starts from 1, so a refused value shows as 1 still standing. For 3 and
        // infinity the result is 1 as well, which is why the refusal of nan is also looked for in
        // the log.
        emitter->setVolume(1.0f);
        emitter->setVolume(c.set);
        EXPECT_FLOAT_EQ(emitter->volume(), c.expect) << "set " << c.set;
    }
    const int refusals = log::countOf("audio: SoundEmitter on 'Speaker': volume nan refused; it stays 1");
    EXPECT_EQ(refusals, 1);
}

TEST_F(SoundEmitterTest, VoicesCarryWhatTheOutputNeeds) {
    emitter->setVolume(0.5f);
    emitter->spatialBlend = 1.0f;
    emitter->play();
    // The emitter's volume 0.5 times the scale 0.5 gives the 0.25 expected below. The sound at a
    // point belongs to no emitter and keeps its own 0.8.
    emitter->playOneShot(&shortClip, 0.5f);
    playClipAtPoint(*scene, &shortClip, {7, 0, 7}, 0.8f);
    steps(1);

    const Voice* main = voiceOf(VoiceKind::Emitter);
    const Voice* over = voiceOf(VoiceKind::EmitterOneShot);
    const Voice* point = voiceOf(VoiceKind::PointOneShot);
    ASSERT_TRUE(main && over && point);
    EXPECT_EQ(main->clip, &clip);
    EXPECT_EQ(main->emitter, emitter->handle());
    EXPECT_EQ(main->position, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(main->volume, 0.5f);
    EXPECT_FLOAT_EQ(main->spatialBlend, 1.0f);
    EXPECT_DOUBLE_EQ(main->time, kStep);
    EXPECT_FLOAT_EQ(over->volume, 0.25f) << "a one-shot plays at the emitter's volume times its scale";
    EXPECT_EQ(over->position, Vec3(1, 2, 3));
    EXPECT_EQ(point->position, Vec3(7, 0, 7));
    EXPECT_FLOAT_EQ(point->volume, 0.8f);
    EXPECT_FLOAT_EQ(point->spatialBlend, 1.0f);

    // Held as plain numbers because the voices are looked up anew after the next step.
    const uint64_t ids[] = {main->id, over->id, point->id};
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    steps(1);
    EXPECT_EQ(voiceOf(VoiceKind::Emitter)->id, ids[0]) << "a voice keeps its id while it sounds";
    // The third step makes 0.375 s, past the 0.25 s of `shortClip` but well inside the 1 s of
    // `clip`, so both one-shots are gone while the emitter plays on.
    steps(1);
    EXPECT_EQ(voiceOf(VoiceKind::EmitterOneShot), nullptr) << "one-shots end at their clip's length";
    EXPECT_EQ(voiceOf(VoiceKind::PointOneShot), nullptr);
    EXPECT_TRUE(emitter->isPlaying());
}

TEST_F(SoundEmitterTest, OneShotsFollowTheEmittersPauseAndStop) {
    emitter->playOneShot(&shortClip);
    emitter->playOneShot(&clip);
    AudioWorld& world = *AudioWorld::of(*scene);
    EXPECT_EQ(world.oneShotCountOf(*emitter), 2u);
    EXPECT_FALSE(emitter->isPlaying()) << "one-shots are not the emitter's clip";

    emitter->pause();
    // Eight steps are a full second, which would end both one-shots if the pause did not reach
    // them.
    steps(8);
    EXPECT_EQ(world.oneShotCountOf(*emitter), 2u) << "paused one-shots hold";
    emitter->resume();
    // Two steps are 0.25 s: the end of `shortClip`, and a quarter of the way through `clip`.
    steps(2);
    EXPECT_EQ(world.oneShotCountOf(*emitter), 1u) << "the short one has ended";
    emitter->stop();
    EXPECT_EQ(world.oneShotCountOf(*emitter), 0u);

    emitter->playOneShot(&clip);
    speaker->setActive(false);
    // stop() above shows in the count at once; after a deactivation the count is read once a step
    // has run.
    steps(1);
    EXPECT_EQ(world.oneShotCount(), 0u) << "a deactivated emitter's one-shots end";
}

TEST_F(SoundEmitterTest, BadOneShotsAreRefusedWithALogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    playClipAtPoint(*scene, &shortClip, {nan, 0, 0});
    playClipAtPoint(*scene, nullptr, {0, 0, 0});
    emitter->playOneShot(nullptr);
    emitter->playOneShot(&shortClip, nan);
    // None of the four requests may leave a one-shot behind: a position or a scale that is nan
    // counts as bad, just as a missing clip does.
    EXPECT_EQ(AudioWorld::of(*scene)->oneShotCount(), 0u);
    EXPECT_EQ(log::countOf("audio: a sound at a point was asked for without a clip; nothing plays"), 1);
    EXPECT_EQ(log::countOf("audio: SoundEmitter on 'Speaker': a one-shot without a clip; nothing plays"), 1);
}

TEST_F(SoundEmitterTest, AFullPoolOfOneShotsCutsTheOldest) {
    // No step runs in between, so none ends by itself and the three beyond the limit each cut an
    // older one.
    for (size_t i = 0; i < AudioWorld::kMaxOneShots + 3; ++i) playClipAtPoint(*scene, &clip, {0, 0, 0});
    AudioWorld& world = *AudioWorld::of(*scene);
    EXPECT_EQ(world.oneShotCount(), AudioWorld::kMaxOneShots);
    int said = 0;
    // Adds 1 for each line that contains the text. The line was written at the first of the three
    // cuts, so it says "1 so far".
    for (const std::string& line : log::recent()) said += line.find("one-shots sound at once") != std::string::npos;
    EXPECT_EQ(said, 1) << "said once, not per cut";
    EXPECT_EQ(log::countOf("audio: 64 one-shots sound at once; the oldest are cut (1 so far)"), 1);
}

}  // namespace
}  // namespace gloam::test
