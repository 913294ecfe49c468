#pragma once
// A sound clip: a named stretch of mono float samples with its length and rate. Scene files
// declare clips in a `sounds:` section, either by length alone (a silent clip that still
// keeps time headless) or as a synthesised sound:
//
//   sounds:
//     - {name: Announcement, length: 4.5}
//     - {name: HeavyDoor, synth: door_open, pitch: 0.8, gain: 0.9, seed: 3}
//
// Every synthesised sound can also be named directly in a clip field as "synth/NAME"
// ("synth/footstep1"). A synthesised clip renders its samples the first time they are asked
// for, so headless runs, which only keep time, never pay for them.

#include "platform/audio/SoundSynth.h"
#include "platform/scene/Assets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class SoundClip : public Asset {
public:
    static const char* assetKind() { return "sound clip"; }
    const char* kind() const override { return assetKind(); }

    // A clip of this length without samples (sounds whose audio is not part of the game).
    SoundClip(std::string name, float length, int sampleRate = 22050);
    // A clip of these samples.
    SoundClip(std::string name, std::vector<float> samples, int sampleRate);
    // A synthesised clip; nullptr (with a log line) when the synthesiser has no such sound.
    static std::unique_ptr<SoundClip> synthesised(std::string name, std::string_view sound, SynthParams params = {});

    // The prefix of the built-in names ("synth/breath").
    static constexpr std::string_view kBuiltinPrefix = "synth/";

    float length() const { return m_length; }
    int sampleRate() const { return m_sampleRate; }
    bool isSynthesised() const { return m_synth.has_value(); }
    // The synthesiser's name of the sound, or empty.
    std::string_view synthName() const { return m_synth ? std::string_view(m_synth->sound) : std::string_view{}; }
    // Whether the sound was made to repeat without a seam.
    bool seamless() const { return m_seamless; }

    // The samples; a synthesised clip renders them on first use.
    const std::vector<float>& samples() const;
    bool samplesReady() const { return !m_synth || m_rendered; }

private:
    struct Recipe {
        std::string sound;
        SynthParams params;
    };
    float m_length = 0;
    int m_sampleRate = 22050;
    bool m_seamless = false;
    std::optional<Recipe> m_synth;
    mutable std::vector<float> m_samples;
    mutable bool m_rendered = false;
};

}  // namespace gloam
