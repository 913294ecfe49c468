/*
 * Checks the synthesiser on its samples alone, with no Runtime or output. The tests render sounds
 * by name and compare the vectors they get: for repeatability, level and length, and for the
 * effect of the parameters. The last test covers how values out of range are corrected and
 * reported.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gloam::test {
namespace {

// Summed in double so that many small squares are not lost to rounding. No samples give 0 instead
// of a division by zero.
double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(SoundSynthTest, EverySoundIsRepeatableAudibleAndInRange) {
    for (const SoundSynth::Sound& sound : SoundSynth::catalogue()) {
        SCOPED_TRACE(std::string(sound.name));
        const SynthParams params;
        const std::vector<float> a = SoundSynth::render(sound.name, params);
        const std::vector<float> b = SoundSynth::render(sound.name, params);
        EXPECT_EQ(a, b) << "the same parameters give the same samples";
        EXPECT_EQ(a.size(), SoundSynth::sampleCount(sound, params)) << "the length told beforehand is the length made";
        EXPECT_GT(rms(a), 0.01) << "not silent";
        const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
        EXPECT_GE(*lo, -1.0f);
        EXPECT_LE(*hi, 1.0f);
        // The larger swing to either side counts, so a sound whose strongest peak is negative
        // passes too.
        EXPECT_GT(std::max(-*lo, *hi), 0.5f) << "normalised to a usable level";
    }
}

TEST(SoundSynthTest, VariantsAndParametersChangeTheSound) {
    const std::vector<float> step1 = SoundSynth::render("footstep1", {});
    EXPECT_NE(step1, SoundSynth::render("footstep2", {})) << "variants differ";
    SynthParams seeded;
    seeded.seed = 7;
    EXPECT_NE(step1, SoundSynth::render("footstep1", seeded)) << "another seed is another take";

    SynthParams longer;
    longer.length = 5.0f;
    longer.sampleRate = 44100;
    const SoundSynth::Sound& breath = *SoundSynth::find("breath");
    // Five seconds at 44100 are 220500 samples, so the length asked for replaces the sound's own.
    EXPECT_EQ(SoundSynth::render("breath", longer).size(), 5u * 44100u);
    EXPECT_FLOAT_EQ(SoundSynth::lengthOf(breath, longer), 5.0f);

    SynthParams quiet;
    quiet.gain = 0.5f;
    const std::vector<float> half = SoundSynth::render("footstep1", quiet);
    ASSERT_EQ(half.size(), step1.size());
    // Gain has to act after the level is normalised, or normalising would undo it. Every 97th
    // sample is enough to show the halving.
    for (size_t i = 0; i < half.size(); i += 97) EXPECT_NEAR(half[i], step1[i] * 0.5f, 1e-6f);
}

TEST(SoundSynthTest, ParametersOutOfRangeAreBroughtIntoRangeAndNamed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row but the last has one value out of range, so the problem reported can only be that
    // one; the last is in order and leaves the text empty.
    struct Case {
        SynthParams in;
        const char* problem;
    } cases[] = {
        {{nan, 1, 0, 0, 22050}, "gain is 0..4"},
        {{1, 9, 0, 0, 22050}, "pitch is 0.25..4"},
        {{1, 1, -2, 0, 22050}, "length is 0..600 seconds (0 keeps the sound's own)"},
        {{1, 1, 0, 0, 48000}, "sampleRate is 22050 or 44100"},
        {{1, 1, 0, 0, 44100}, ""},
    };
    for (const Case& c : cases) {
        std::string_view problem;
        const SynthParams out = SoundSynth::sanitised(c.in, &problem);
        EXPECT_EQ(problem, c.problem);
        EXPECT_TRUE(std::isfinite(out.gain) && out.gain >= 0 && out.gain <= 4);
        // A comparison with nan is false, so a pitch left as nan would fail here too.
        EXPECT_TRUE(out.pitch >= 0.25f && out.pitch <= 4);
        EXPECT_GE(out.length, 0.0f);
        EXPECT_TRUE(SoundSynth::isSampleRate(out.sampleRate));
    }
    EXPECT_TRUE(SoundSynth::render("no_such_sound", {}).empty());
}

}  // namespace
}  // namespace gloam::test
