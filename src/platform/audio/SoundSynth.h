#pragma once
// Procedural synthesis of every sound the game plays: steps, breathing, the monster (its
// call, steps and scream), doors and knocks on them, items, cameras, lamps, clocks, music
// drones, a piano, an announcement, a cry, things falling, and the scare sting. Each sound
// is a small generator of mono float samples; the same name and parameters give the same
// samples, bit for bit, on every run.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace gloam {

struct SynthParams {
    float gain = 1.0f;      // output level, 0..4 (the generators peak at 0.8 before the gain)
    float pitch = 1.0f;     // transposes every frequency, 0.25..4; the length stays
    float length = 0.0f;    // seconds; 0 keeps the sound's own length
    int seed = 0;           // other values give a different take of the same sound
    int sampleRate = 22050; // 22050 or 44100
};

class SoundSynth {
public:
    struct Sound {
        std::string_view name;
        float length;      // own length in seconds
        bool loop;         // made to repeat without a seam
        std::string_view what;
    };

    // Every sound the synthesiser makes, in a fixed order.
    static std::span<const Sound> catalogue();
    static const Sound* find(std::string_view name);

    // The length in seconds that render() gives for these parameters.
    static float lengthOf(const Sound& sound, const SynthParams& params);
    static size_t sampleCount(const Sound& sound, const SynthParams& params);

    // The samples of one sound, in -1..1. Out-of-range parameters are brought into range
    // with a log line; an unknown name gives no samples (and a log line).
    static std::vector<float> render(std::string_view name, const SynthParams& params);

    // Parameters brought into their ranges; `problem` names the first one that was not.
    static SynthParams sanitised(const SynthParams& params, std::string_view* problem = nullptr);
    static bool isSampleRate(int rate) { return rate == 22050 || rate == 44100; }
};

}  // namespace gloam
