/*
 * Measures what the output really mixes, using OpenAL's loopback in place of a sound device. Tests
 * build emitters and cameras in the fixture's scene, frames() steps the Runtime and passes it to
 * the output, and listen() renders a stretch of the mix and takes its levels. A change to the
 * scene is followed by a frame before it is measured, since the output is brought up to date in
 * update(). Levels are mostly compared with one another, so the tests do not depend on the mixer's
 * absolute loudness.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace gloam::test {
namespace {

// Shared by the tone and the loopback mixer, so a second of samples is a second of mix.
constexpr int kRate = 44100;
constexpr float kFrame = 1.0f / 60.0f;

// The count is cut to whole samples. The fixture's tone of 2 s at 440 Hz holds 880 whole waves, so
// it loops without a jump at the seam.
std::vector<float> sine(float hz, float seconds, float amplitude) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kRate);
    return s;
}

// The mean levels serve to compare loudness and sides. The peak is what silence is tested with,
// against exactly 0, because a single stray sample would show in it.
struct Levels {
    float left = 0;   // root mean square of each channel
    float right = 0;
    float peak = 0;   // the largest magnitude in either
};

class AudioOutputTest : public ::testing::Test {
public:
    // A failed ASSERT here keeps the test's body from running, so tests may use `output` without
    // checking it.
    void SetUp() override {
        log::clearRecent();
        output = openLoopback(8);
        ASSERT_NE(output, nullptr);
        scene = &runtime.scenes().loadEmpty("Room");
    }

    // Static and apart from SetUp, so a test can open a second output with a smaller pool. It may
    // return null, which the callers check.
    static std::unique_ptr<AudioOutput> openLoopback(int sources) {
        AudioOutputOptions options;
        options.loopback = true;
        options.loopbackRate = kRate;
        options.maxSources = sources;
        return AudioOutput::open(options);
    }

    // A looping 440 Hz tone from an object at `position`.
    SoundEmitter& speaker(Vec3 position, float spatialBlend, const char* name = "Speaker") {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(position);
        auto* e = o.addComponent<SoundEmitter>();
        e->setClip(&tone);
        e->loop = true;
        e->spatialBlend = spatialBlend;
        return *e;
    }
    // At yaw 0 the camera looks along +z and has +x on its right; 180 turns it round and swaps the
    // sides. `depth` matters when there are several cameras, as the highest enabled one listens.
    Camera& camera(Vec3 position, float yawDegrees, float depth = 0) {
        SceneObject& o = scene->createObject("Eye");
        o.transform().setPosition(position);
        o.transform().setEulerAngles({0, yawDegrees, 0});
        auto* c = o.addComponent<Camera>();
        c->depth = depth;
        return *c;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The step comes first, so that the output is given the voices as they stand after
            // this frame.
            runtime.step(kFrame);
            output->update(runtime);
        }
    }
    // Mixes a while and measures the latter part, past the short fades OpenAL puts on changes.
    Levels listen(AudioOutput& out) {
        // 8192 frames of two floats each, left then right: about 0.19 s of sound.
        std::vector<float> mix(2 * 8192);
        EXPECT_TRUE(out.render(mix));
        Levels l;
        // Skips 2048 frames, about 0.05 s, and stays even so that `i` always points at a left
        // sample.
        const size_t from = 2 * 2048;
        double sl = 0, sr = 0;
        for (size_t i = from; i < mix.size(); i += 2) {
            sl += double(mix[i]) * mix[i];
            sr += double(mix[i + 1]) * mix[i + 1];
            l.peak = std::max({l.peak, std::abs(mix[i]), std::abs(mix[i + 1])});
        }
        // Frames measured, not floats: (16384 - 4096) / 2 = 6144.
        const double n = static_cast<double>((mix.size() - from) / 2);
        l.left = static_cast<float>(std::sqrt(sl / n));
        l.right = static_cast<float>(std::sqrt(sr / n));
        return l;
    }
    Levels listen() { return listen(*output); }
    // The louder channel, for tests that care about loudness and not about sides.
    float level() {
        const Levels l = listen();
        return std::max(l.left, l.right);
    }

    Runtime runtime;
    std::unique_ptr<AudioOutput> output;
    Scene* scene = nullptr;
    SoundClip tone{"Tone", sine(440, 2.0f, 0.5f), kRate};
};

TEST_F(AudioOutputTest, APlayedEmitterIsHeardUntilItStops) {
    SoundEmitter& e = speaker({0, 0, 0}, 0.0f);
    frames();
    EXPECT_EQ(listen().peak, 0.0f) << "nothing plays yet";
    // Holds before play() has been called, so the first play need not wait for an upload.
    EXPECT_TRUE(output->hasBuffer(tone)) << "the scene's clips are uploaded when it comes in";

    e.play();
    frames();
    EXPECT_TRUE(output->hears(e.voiceId()));
    const Levels on = listen();
    EXPECT_GT(on.left, 0.05f);
    EXPECT_NEAR(on.left, on.right, 0.01f) << "a flat sound sits in the middle";

    e.stop();
    frames();
    EXPECT_EQ(output->heardCount(), 0u);
    EXPECT_EQ(listen().peak, 0.0f);
}

TEST_F(AudioOutputTest, SoundsPanToTheSideTheyAreOnForTheListener) {
    enum class Side { Left, Right, Middle };
    // `build` is a plain function pointer. The lambdas capture nothing, so they convert to it, and
    // they reach the fixture through their argument.
    struct Case {
        const char* what;
        void (*build)(AudioOutputTest&);
        Side expected;
    } cases[] = {
        {"a camera facing +z hears +x on its right",
         [](AudioOutputTest& t) {
             t.camera({0, 0, 0}, 0);
             t.speaker({3, 0, 0}, 1).play();
         },
         Side::Right},
        {"a camera turned round hears +x on its left",
         [](AudioOutputTest& t) {
             t.camera({0, 0, 0}, 180);
             t.speaker({3, 0, 0}, 1).play();
         },
         Side::Left},
        {"the camera of the highest depth listens",
         [](AudioOutputTest& t) {
             // Depth 5 beats depth 1, so the camera that is turned round listens and +x is heard
             // on the left. The next case disables that camera, and the sound changes sides.
             t.camera({0, 0, 0}, 180, 5);
             t.camera({0, 0, 0}, 0, 1);
             t.speaker({3, 0, 0}, 1).play();
         },
         Side::Left},
        {"a disabled camera does not listen",
         [](AudioOutputTest& t) {
             t.camera({0, 0, 0}, 180, 5).setEnabled(false);
             t.camera({0, 0, 0}, 0, 1);
             t.speaker({3, 0, 0}, 1).play();
         },
         Side::Right},
        {"without a camera the player listens",
         [](AudioOutputTest& t) {
             SceneObject& player = t.scene->createObject("Player");
             player.setTag("Player");
             // The player stands at x = 6, beyond the sound at x = 3, so the sound is on its left.
             // A listener left at the origin would hear it on the right and fail the case.
             player.transform().setPosition({6, 0, 0});
             t.speaker({3, 0, 0}, 1).play();
         },
         Side::Left},
        {"a flat sound stays in the middle wherever it is",
         [](AudioOutputTest& t) {
             t.camera({0, 0, 0}, 0);
             t.speaker({3, 0, 0}, 0).play();
         },
         Side::Middle},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so cameras and speakers of the case before are not heard or
        // chosen.
        scene = &runtime.scenes().loadEmpty("Room");
        c.build(*this);
        frames();
        const Levels l = listen();
        // Needed before the ratio: silence would give 0 / 1e-6 = 0 and pass for a sound on the
        // left.
        ASSERT_GT(std::max(l.left, l.right), 0.01f) << c.what;
        const float ratio = l.right / std::max(l.left, 1e-6f);
        switch (c.expected) {
            case Side::Right: EXPECT_GT(ratio, 1.5f) << c.what; break;
            case Side::Left: EXPECT_LT(ratio, 1 / 1.5f) << c.what; break;
            case Side::Middle: EXPECT_NEAR(ratio, 1.0f, 0.02f) << c.what; break;
        }
    }
}

TEST_F(AudioOutputTest, DistanceDimsByTheInverseClampedLaw) {
    camera({0, 0, 0}, 0);
    // Straight ahead of the camera, so moving it along z changes the distance and not the side.
    SoundEmitter& e = speaker({0, 0, 2}, 1);
    e.minDistance = 2;
    e.maxDistance = 16;
    e.play();
    frames();
    const float atMin = level();
    ASSERT_GT(atMin, 0.05f);

    // The level is minDistance divided by the distance, which is first held between 2 and 16. At 1
    // it counts as 2, giving 2/2 = 1; at 8 it is 2/8 = 0.25; at 32 it counts as 16, giving 2/16 =
    // 0.125.
    struct Case {
        float distance;
        float expected;  // the level relative to the one at minDistance
    } cases[] = {{1, 1.0f}, {4, 0.5f}, {8, 0.25f}, {16, 0.125f}, {32, 0.125f}};
    for (const Case& c : cases) {
        e.transform().setPosition({0, 0, c.distance});
        frames();
        // The tolerance is a tenth of the expected value, so the quiet cases are held as tightly
        // as the loud ones.
        EXPECT_NEAR(level() / atMin, c.expected, c.expected * 0.1f) << "at " << c.distance;
    }
}

TEST_F(AudioOutputTest, TheListenerVolumeScalesEverySound) {
    // One flat and one spatial sound, since the listener's volume has to reach both kinds.
    speaker({0, 0, 0}, 0).play();
    speaker({2, 0, 0}, 1, "Other").play();
    frames();
    const float full = level();
    ASSERT_GT(full, 0.05f);
    runtime.setListenerVolume(0.5f);
    frames();
    EXPECT_NEAR(level() / full, 0.5f, 0.05f);
    runtime.setListenerVolume(0.0f);
    frames();
    EXPECT_EQ(listen().peak, 0.0f) << "listener volume 0 silences";
    // Back to 1 after 0: the volume has to be applied afresh, not multiplied into what was there
    // before.
    runtime.setListenerVolume(1.0f);
    frames();
    EXPECT_NEAR(level() / full, 1.0f, 0.05f);
}

TEST_F(AudioOutputTest, APausedEmitterFallsSilentAndResumes) {
    SoundEmitter& e = speaker({0, 0, 0}, 0);
    e.play();
    frames();
    ASSERT_GT(level(), 0.05f);

    e.pause();
    frames(3);
    EXPECT_EQ(listen().peak, 0.0f);
    EXPECT_TRUE(output->hears(e.voiceId())) << "a paused voice keeps its source while there is room";

    e.resume();
    frames();
    EXPECT_GT(level(), 0.05f);
}

TEST_F(AudioOutputTest, AFullPoolDropsTheQuietestVoices) {
    // Three sources for five voices, so two must go without.
    auto small = openLoopback(3);
    ASSERT_NE(small, nullptr);
    std::vector<SoundEmitter*> emitters;
    for (int i = 0; i < 5; ++i) {
        SoundEmitter& e = speaker({0, 0, 0}, 0, "Speaker");
        e.setVolume(0.1f * static_cast<float>(i + 1));  // 0.1 .. 0.5
        e.play();
        emitters.push_back(&e);
    }
    // One sign per emitter in the order of creation, '+' for heard, so a whole pool is compared at
    // a glance.
    auto heard = [&] {
        std::string s;
        for (SoundEmitter* e : emitters) s += small->hears(e->voiceId()) ? '+' : '-';
        return s;
    };
    // Stands in for frames(), which would update the fixture's output and not `small`.
    auto step = [&] {
        runtime.step(kFrame);
        small->update(runtime);
    };
    step();
    EXPECT_EQ(heard(), "--+++");

    // The volumes are now 1.0, 0.2, 0.3, 0.4 and 0.5, so the third emitter loses its source to the
    // first.
    emitters[0]->setVolume(1.0f);
    step();
    EXPECT_EQ(heard(), "+--++") << "a voice grown loud takes the place of the quietest";

    // The fifth now counts as 0, which leaves 1.0, 0.4 and 0.3 as the loudest three; the third
    // emitter gets a source again.
    emitters[4]->pause();
    step();
    EXPECT_EQ(heard(), "+-++-") << "a paused voice counts as silent";
    emitters[4]->resume();
    step();
    EXPECT_EQ(heard(), "+--++");
    EXPECT_GT(listen(*small).left, 0.05f);
}

TEST_F(AudioOutputTest, AVoiceHeardLateStartsWhereItIsInItsClip) {
    auto single = openLoopback(1);
    ASSERT_NE(single, nullptr);
    // Half a second of silence, then the tone.
    std::vector<float> samples(kRate / 2, 0.0f);
    const std::vector<float> rest = sine(440, 1.5f, 0.5f);
    samples.insert(samples.end(), rest.begin(), rest.end());
    SoundClip lateTone("LateTone", std::move(samples), kRate);

    SoundEmitter& loud = speaker({0, 0, 0}, 0, "Loud");
    SoundEmitter& quiet = speaker({0, 0, 0}, 0, "Quiet");
    quiet.setClip(&lateTone);
    // Without looping the clip lasts 2 s in all, so it is still running when its turn comes.
    quiet.loop = false;
    quiet.setVolume(0.5f);
    loud.play();
    quiet.play();
    // Forty frames are 0.67 s, past the half second of silence. The louder voice holds the only
    // source all that time.
    for (int i = 0; i < 40; ++i) {
        runtime.step(kFrame);
        single->update(runtime);
    }
    ASSERT_FALSE(single->hears(quiet.voiceId()));
    loud.stop();
    runtime.step(kFrame);
    single->update(runtime);
    ASSERT_TRUE(single->hears(quiet.voiceId()));
    // Started from its beginning, the clip would give silence for the whole 0.19 s that listen()
    // mixes.
    EXPECT_GT(listen(*single).left, 0.05f) << "it starts two-thirds of a second in, past the silence";
}

TEST_F(AudioOutputTest, EachClipIsUploadedOnceWhenItsSceneComesIn) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(sounds:
  - {name: Announcement, length: 4.5}
objects:
  - name: Steps
    components:
      - SoundEmitter: {clip: synth/footstep1}
  - name: MoreSteps
    active: false
    components:
      - SoundEmitter: {clip: synth/footstep1}
  - name: Breath
    components:
      - SoundEmitter: {clip: synth/breath}
  - name: Speaker
    components:
      - SoundEmitter: {clip: Announcement}
)", "Upload", &errors));
    frames();
    // Two emitters name this clip and one of them is inactive, yet it takes one buffer; with the
    // breath that makes the two counted below.
    auto* steps = runtime.assets().find<SoundClip>("synth/footstep1");
    auto* breath = runtime.assets().find<SoundClip>("synth/breath");
    ASSERT_TRUE(steps && breath);
    EXPECT_TRUE(output->hasBuffer(*steps));
    EXPECT_TRUE(output->hasBuffer(*breath));
    EXPECT_EQ(output->bufferCount(), 2u) << "a clip by length alone has nothing to upload";

    Scene& s = *runtime.scene();
    s.findObject("Steps")->getComponent<SoundEmitter>()->play();
    s.findObject("Speaker")->getComponent<SoundEmitter>()->play();
    frames();
    EXPECT_EQ(output->bufferCount(), 2u);
    EXPECT_EQ(output->heardCount(), 1u) << "a silent clip keeps time but takes no source";
}

TEST_F(AudioOutputTest, UnusableRequestsAndValuesGetALogLineNotACrash) {
    log::clearRecent();
    // A device that cannot be opened gives null and a single log line, which has to name the
    // device.
    EXPECT_EQ(AudioOutput::open({.device = "gloam test: no such device"}), nullptr);
    const std::vector<std::string> lines = log::recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sound device 'gloam test: no such device' cannot be opened"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the game runs silent"), std::string::npos) << lines[0];

    log::clearRecent();
    // Neither a pool of 0 nor a rate of 5 can be used; the output opens all the same, with 32
    // sources at 44100.
    auto odd = AudioOutput::open({.device = "", .maxSources = 0, .loopback = true, .loopbackRate = 5});
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->sourceCount(), 32u);
    EXPECT_EQ(odd->sampleRate(), 44100);
    // Three floats are one and a half stereo frames, so render() refuses them.
    std::vector<float> threeFloats(3);
    EXPECT_FALSE(odd->render(threeFloats));
    EXPECT_EQ(log::recent().size(), 4u) << "pool size, rate, the opening itself, the render";

    log::clearRecent();
    camera({0, 0, 0}, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SoundEmitter& lost = speaker({nan, 0, 0}, 1);
    lost.play();
    // Five frames with the same bad position, to show that the log line is not repeated.
    frames(5);
    EXPECT_EQ(log::recent().size(), 1u) << "said once, not every frame";
    EXPECT_GT(level(), 0.05f) << "heard at the listener";
}

}  // namespace
}  // namespace gloam::test
