/*
 * Synthesises named sounds as mono float samples. render() finds the name in kSounds, brings the
 * parameters into range, builds a Ctx with seeded noise and lets the entry's generator fill a
 * buffer, largely by layering thumps, noise bursts, struck modes and creaks. Then a loop's tail is
 * folded into its head, the result is scaled to a common peak times the gain, and a one-shot gets
 * a short fade at its end. The layers of a sound draw from one Rng in turn, so adding, removing or
 * reordering a draw changes the noise of what comes after it.
 */
#include "platform/audio/SoundSynth.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace gloam {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kPeak = 0.8f;  // every sound is normalised to this peak before its gain

using Buf = std::vector<float>;

// xorshift64*: a small generator whose sequence is fixed by its seed on every platform.
class Rng {
public:
    // A xorshift state of 0 would stay 0 for good, so a zero seed is replaced. The first four
    // outputs are thrown away to let the bits of a small seed spread.
    explicit Rng(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {
        for (int i = 0; i < 4; ++i) next();
    }
    uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 2685821657736338717ull;
    }
    // The top 24 bits are as many as a float holds exactly, so the largest result is
    // 16777215/16777216 and never rounds up to 1.
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t m_state;
};

// render() mixes this into the seed, so two sounds with the same seed get different noise, and
// renaming a sound changes how it comes out. Reading bytes as unsigned keeps the result the same
// whether char is signed or not.
uint64_t hashName(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A second-order filter (the usual cookbook forms), transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    enum class Kind { Lowpass, Highpass, Bandpass };
    // Changes only the coefficients and leaves z1 and z2 as they are, so a running filter can be
    // retuned in mid-sound, as breath() and pictureRead() do, without losing its history.
    void set(Kind kind, float sr, float freq, float q) {
        // Keeps the centre below half the sample rate, where the formulas stop making sense. At
        // 22050 the ceiling is 9922.5 Hz, so 4500 Hz transposed by 4 is held there. The floor on q
        // prevents a division by zero.
        freq = std::clamp(freq, 10.0f, sr * 0.45f);
        q = std::max(q, 0.05f);
        const float w = kTwoPi * freq / sr;
        const float cw = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        switch (kind) {
            case Kind::Lowpass:
                b0 = (1.0f - cw) * 0.5f / a0;
                b1 = (1.0f - cw) / a0;
                b2 = b0;
                break;
            case Kind::Highpass:
                b0 = (1.0f + cw) * 0.5f / a0;
                b1 = -(1.0f + cw) / a0;
                b2 = b0;
                break;
            case Kind::Bandpass:
                b0 = alpha / a0;
                b1 = 0;
                b2 = -alpha / a0;
                break;
        }
        // All coefficients are stored already divided by a0, which spares a division per sample.
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
    }
    static Biquad make(Kind kind, float sr, float freq, float q) {
        Biquad b;
        b.set(kind, sr, freq, q);
        return b;
    }
    float operator()(float x) {
        const float y = b0 * x + z1;
        // The order matters: z1 must take the old z2 before the next line overwrites it.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
using BK = Biquad::Kind;

// A gentle low-pass that moves its state a fixed fraction of the way to each input. For 4500 Hz at
// 22050 that fraction is about 0.72.
struct OnePole {
    float a = 0, z = 0;
    OnePole(float sr, float freq) : a(1.0f - std::exp(-kTwoPi * std::min(freq, sr * 0.45f) / sr)) {}
    float operator()(float x) { return z += a * (x - z); }
};

// What one generator works with: the rate, the transposition, a seeded source of noise,
// the length of the sound proper and the variant of its family.
struct Ctx {
    float sr;
    float pitch;
    float length;
    int variant;
    Rng rng;
    // Negative times count as 0, because converting a negative float to an unsigned type is
    // undefined.
    size_t index(float t) const { return static_cast<size_t>(std::max(0.0f, t) * sr); }
    float time(size_t i) const { return static_cast<float>(i) / sr; }
};

// Smooth 0..1..0 hump over [t0, t0 + dur], raised to `shape`.
float hump(float t, float t0, float dur, float shape = 1.0f) {
    // Outside the window the sine can be negative, and a fractional power of it would be NaN. The
    // test also gives 0 for a zero duration. A quarter of the way in, shape 1 gives 0.71, shape
    // 0.3 gives 0.90 (flatter) and shape 1.5 gives 0.59 (narrower).
    if (t <= t0 || t >= t0 + dur) return 0.0f;
    return std::pow(std::sin(kPi * (t - t0) / dur), shape);
}

// Slowly wandering random value, -1..1, changing about `rate` times a second.
class Wander {
public:
    // Draws twice on construction and once per step afterwards, from the generator's own Rng. It
    // keeps a pointer, so that Rng must outlive it.
    Wander(Rng& rng, float sr, float rate) : m_rng(&rng), m_step(rate / sr), m_a(rng.bipolar()), m_b(rng.bipolar()) {}
    float operator()() {
        m_phase += m_step;
        if (m_phase >= 1.0f) {
            // Subtracting 1 instead of resetting to 0 keeps the remainder, so the average rate
            // holds.
            m_phase -= 1.0f;
            m_a = m_b;
            m_b = m_rng->bipolar();
        }
        // Smoothstep between the two values: the slope is 0 at both ends, so no corner is heard
        // where one segment meets the next.
        const float s = m_phase * m_phase * (3.0f - 2.0f * m_phase);
        return m_a + (m_b - m_a) * s;
    }

private:
    Rng* m_rng;
    float m_step;
    float m_phase = 0;
    float m_a, m_b;
};

// A sine whose frequency glides exponentially from f0 to f1 while it decays.
void addThump(Buf& b, Ctx& c, float t0, float f0, float f1, float decay, float gain) {
    // The pitch is applied here, so callers pass untransposed frequencies; multiplying them
    // beforehand would transpose twice. The decay time does not change with pitch.
    f0 *= c.pitch;
    f1 *= c.pitch;
    // Stops after eight decay times, when the envelope is down to about 0.0003 of its start, or at
    // the end of the buffer.
    const size_t start = c.index(t0), end = std::min(b.size(), start + c.index(decay * 8.0f));
    float phase = 0;
    for (size_t i = start; i < end; ++i) {
        const float t = c.time(i - start);
        const float f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.7f));
        // The frequency changes from sample to sample, so the phase is summed up; sin(2πft) with a
        // moving f would give the wrong pitch.
        phase += kTwoPi * f / c.sr;
        const float attack = std::min(1.0f, t / 0.002f);
        b[i] += gain * attack * std::exp(-t / decay) * std::sin(phase);
    }
}

// A burst of filtered noise with an exponential decay.
void addNoiseBurst(Buf& b, Ctx& c, float t0, float decay, float gain, Biquad filter, float attack = 0.001f) {
    // The filter arrives by value, so each burst starts from the caller's state and leaves nothing
    // behind for the next. Callers put the pitch into its frequency themselves. One random number
    // is drawn per sample written, so a burst cut by the end of the buffer draws fewer.
    const size_t start = c.index(t0), end = std::min(b.size(), start + c.index(decay * 8.0f));
    for (size_t i = start; i < end; ++i) {
        const float t = c.time(i - start);
        b[i] += gain * std::min(1.0f, t / attack) * std::exp(-t / decay) * filter(c.rng.bipolar());
    }
}

// Filtered noise shaped by a hump (scrapes, rustles, swishes).
void addNoiseHump(Buf& b, Ctx& c, float t0, float dur, float gain, Biquad filter, float shape = 1.0f) {
    // Times here are absolute within the buffer, since hump() takes t0 itself; the burst above
    // counts from its own start.
    const size_t start = c.index(t0), end = std::min(b.size(), c.index(t0 + dur));
    for (size_t i = start; i < end; ++i) b[i] += gain * hump(c.time(i), t0, dur, shape) * filter(c.rng.bipolar());
}

// Frequency in Hz before transposition, the time in seconds to fall to 1/e, and the level relative
// to the other modes.
struct Mode {
    float freq, decay, amp;
};

// Struck resonances: the modes of a wooden board, a metal latch, a clock's escapement.
void addModes(Buf& b, Ctx& c, float t0, std::initializer_list<Mode> modes, float gain, float detune = 0.0f) {
    const size_t start = c.index(t0);
    for (const Mode& m : modes) {
        // The detune is a random shift either way: 0.06 puts a 180 Hz mode somewhere between 169.2
        // and 190.8, so steps and knocks do not ring identically. The draw is made even when
        // detune is 0.
        const float f = m.freq * c.pitch * (1.0f + detune * c.rng.bipolar());
        const float phase0 = c.rng.uniform() * kTwoPi;
        const size_t end = std::min(b.size(), start + c.index(m.decay * 8.0f));
        for (size_t i = start; i < end; ++i) {
            const float t = c.time(i - start);
            // The starting phase is random, so the sine may begin away from 0; the 0.5 ms ramp
            // takes out the click that would cause. The frequency is fixed, so the phase can come
            // straight from t.
            b[i] += gain * m.amp * std::min(1.0f, t / 0.0005f) * std::exp(-t / m.decay) * std::sin(kTwoPi * f * t + phase0);
        }
    }
}

void addMetalClick(Buf& b, Ctx& c, float t0, float base, float gain) {
    // The ratios are not whole numbers, which makes the strike sound like metal and not like a
    // note: a base of 1800 rings at 1800, 3114 and 4698 Hz. addModes() transposes these, while the
    // noise filter below needs the pitch put in by hand.
    addModes(b, c, t0, {{base, 0.018f, 1.0f}, {base * 1.73f, 0.012f, 0.7f}, {base * 2.61f, 0.008f, 0.5f}}, gain, 0.03f);
    addNoiseBurst(b, c, t0, 0.003f, gain * 0.6f, Biquad::make(BK::Highpass, c.sr, 2500.0f * c.pitch, 0.7f));
}

// Stick-slip friction: an uneven train of impulses exciting resonances (creaks of hinges
// and floorboards). The impulse rate glides from rate0 to rate1 over the duration.
void addCreak(Buf& b, Ctx& c, float t0, float dur, float rate0, float rate1, float res1, float res2, float gain) {
    // Three resonators hear the same impulses. The two narrow ones give the creak its voice, and
    // the wide one an octave below the first gives it body.
    Biquad r1 = Biquad::make(BK::Bandpass, c.sr, res1 * c.pitch, 14.0f);
    Biquad r2 = Biquad::make(BK::Bandpass, c.sr, res2 * c.pitch, 18.0f);
    Biquad body = Biquad::make(BK::Bandpass, c.sr, res1 * 0.5f * c.pitch, 3.0f);
    Wander wobble(c.rng, c.sr, 9.0f);
    const size_t start = c.index(t0), end = std::min(b.size(), c.index(t0 + dur));
    float phase = 0;
    for (size_t i = start; i < end; ++i) {
        const float x = (c.time(i) - t0) / dur;
        const float rate = (rate0 + (rate1 - rate0) * x) * (1.0f + 0.25f * wobble());
        // The phase counts impulses: one fires each time it passes 1. At a rate of 28 and 22050
        // samples a second that is about every 787 samples, pushed up to 25% either way by the
        // wobble.
        phase += rate / c.sr;
        float impulse = 0;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            impulse = 0.6f + 0.4f * c.rng.uniform();
        }
        const float y = r1(impulse) * 1.0f + r2(impulse) * 0.6f + body(impulse) * 0.5f;
        // Single-sample impulses leave little energy after such narrow filters; the factor of 12
        // brings the creak up to the level of the other layers.
        b[i] += gain * hump(c.time(i), t0, dur, 0.7f) * y * 12.0f;
    }
}

// A few comb filters and all-pass stages: the room of a reverberated call or sting.
Buf reverb(const Buf& in, float sr, float room, float damping, float predelay) {
    // Returns only the reverberated part, so callers mix in the dry sound themselves. The result
    // is as long as the input, and echoes past its end are lost: the input needs silence after the
    // sound for the room to ring out.
    Buf out(in.size(), 0.0f);
    const float combMs[] = {29.7f, 37.1f, 41.1f, 43.7f, 47.3f};
    const size_t pre = static_cast<size_t>(predelay * sr);
    for (float ms : combMs) {
        // The room scales the delays: 29.7 ms at room 1.6 and 22050 is 1047 samples. At least one
        // sample is kept so that the modulo below never divides by 0.
        const size_t d = std::max<size_t>(1, static_cast<size_t>(ms * room * sr / 1000.0f));
        Buf line(d, 0.0f);
        size_t pos = 0;
        float lp = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const float x = i >= pre ? in[i - pre] : 0.0f;
            const float y = line[pos];
            // A low-pass inside the feedback, so each pass round the comb is duller than the last.
            // The 0.84 on the next line is below 1, which is what makes the echoes die away.
            lp = y * (1.0f - damping) + lp * damping;
            line[pos] = x + lp * 0.84f;
            pos = (pos + 1) % d;
            out[i] += y * 0.2f;
        }
    }
    // Two all-pass stages in series. They leave the balance of frequencies alone and smear the
    // separate comb echoes into a denser tail.
    for (float ms : {5.0f, 1.7f}) {
        const size_t d = std::max<size_t>(1, static_cast<size_t>(ms * sr / 1000.0f));
        Buf line(d, 0.0f);
        size_t pos = 0;
        for (float& s : out) {
            const float delayed = line[pos];
            const float v = s + delayed * 0.7f;
            line[pos] = v;
            s = delayed - v * 0.7f;
            pos = (pos + 1) % d;
        }
    }
    return out;
}

// The phase is in cycles, not radians, and may grow past 1: 2.25 counts as 0.25 and gives -0.5.
float saw(float phase) { return 2.0f * (phase - std::floor(phase)) - 1.0f; }

// ---- the sounds -------------------------------------------------------------------------

void footstep(Buf& b, Ctx& c) {
    // Variants 1 to 4 give 0.88, 1.0, 1.12 and 1.24, moving the noise filters so that the four
    // steps differ in brightness as well as in their random draws.
    const float bright = 1.0f + 0.12f * static_cast<float>(c.variant - 2);
    // The toe lands between 65 and 95 ms, after the heel at 10 ms.
    const float heel = 0.01f, toe = 0.065f + 0.03f * c.rng.uniform();
    addThump(b, c, heel, c.rng.range(85, 105), 55, 0.035f, 0.8f);
    addNoiseBurst(b, c, heel, 0.025f, 0.9f, Biquad::make(BK::Lowpass, c.sr, 1700.0f * bright * c.pitch, 0.8f));
    addNoiseBurst(b, c, heel, 0.007f, 0.3f, Biquad::make(BK::Highpass, c.sr, 3200.0f * c.pitch, 0.7f));
    addThump(b, c, toe, c.rng.range(100, 125), 70, 0.025f, 0.45f);
    addNoiseBurst(b, c, toe, 0.018f, 0.6f, Biquad::make(BK::Lowpass, c.sr, 2400.0f * bright * c.pitch, 0.8f));
    addNoiseHump(b, c, 0.02f, 0.16f + 0.04f * c.rng.uniform(), 0.12f,
                 Biquad::make(BK::Bandpass, c.sr, 1200.0f * bright * c.pitch, 0.7f));
}

void woodstep(Buf& b, Ctx& c) {
    const float heel = 0.01f, toe = 0.07f + 0.03f * c.rng.uniform();
    addThump(b, c, heel, 95, 60, 0.03f, 0.5f);
    addNoiseBurst(b, c, heel, 0.015f, 0.5f, Biquad::make(BK::Lowpass, c.sr, 2200.0f * c.pitch, 0.8f));
    addModes(b, c, heel, {{180, 0.09f, 1.0f}, {410, 0.06f, 0.6f}, {690, 0.045f, 0.45f}, {1120, 0.03f, 0.3f}}, 0.55f, 0.06f);
    addModes(b, c, toe, {{210, 0.07f, 0.8f}, {470, 0.05f, 0.55f}, {820, 0.035f, 0.35f}}, 0.35f, 0.06f);
    addNoiseBurst(b, c, toe, 0.012f, 0.35f, Biquad::make(BK::Lowpass, c.sr, 2600.0f * c.pitch, 0.8f));
    // Variants 2 and 4 creak, as their catalogue descriptions say.
    if (c.variant % 2 == 0) addCreak(b, c, 0.12f, 0.2f, 90, 140, 760, 1500, 0.22f);
}

void breath(Buf& b, Ctx& c) {
    // One breath per loop: a sharper inhale, a longer, lower exhale. Times scale with length.
    const float k = c.length / 3.6f;
    Biquad in, out;
    Biquad voice = Biquad::make(BK::Lowpass, c.sr, 320.0f * c.pitch, 0.7f);
    OnePole soften(c.sr, 4500.0f);
    // At the default 3.6 s the inhale runs from 0.15 to 1.35 and the exhale from 1.6 to 3.3, so
    // the loop both starts and ends in silence.
    const float inStart = 0.15f * k, inDur = 1.2f * k, outStart = 1.6f * k, outDur = 1.7f * k;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.time(i);
        // The filters glide slowly enough to be retuned every 32 samples, which saves computing a
        // sine and a cosine for each sample.
        if (i % 32 == 0) {
            const float xi = std::clamp((t - inStart) / inDur, 0.0f, 1.0f);
            const float xo = std::clamp((t - outStart) / outDur, 0.0f, 1.0f);
            in.set(BK::Bandpass, c.sr, (1400.0f + 500.0f * xi) * c.pitch, 1.5f);
            out.set(BK::Bandpass, c.sr, (900.0f - 250.0f * xo) * c.pitch, 1.2f);
        }
        // One noise value feeds all three filters, so the layers belong to the same breath. Their
        // envelopes decide which of them is heard.
        const float n = c.rng.bipolar();
        const float hi = hump(t, inStart, inDur, 1.5f), ho = hump(t, outStart, outDur, 1.2f);
        b[i] = soften(in(n) * 0.55f * hi + out(n) * 0.8f * ho + voice(n) * 0.15f * ho);
    }
}

void monsterCall(Buf& b, Ctx& c) {
    const float len = c.length;
    // The three resonances stay put while the source glides, as a throat keeps its shape while the
    // voice moves.
    Biquad f1 = Biquad::make(BK::Bandpass, c.sr, 320.0f * c.pitch, 3.0f);
    Biquad f2 = Biquad::make(BK::Bandpass, c.sr, 820.0f * c.pitch, 4.0f);
    Biquad f3 = Biquad::make(BK::Bandpass, c.sr, 2300.0f * c.pitch, 6.0f);
    Biquad air = Biquad::make(BK::Lowpass, c.sr, 3500.0f, 0.7f);
    Wander jitter(c.rng, c.sr, 14.0f);
    float phase = 0, sub = 0;
    const size_t n = std::min(b.size(), c.index(len));
    for (size_t i = 0; i < n; ++i) {
        const float t = c.time(i), x = t / len;
        // Before the vibrato and jitter, the pitch starts at 58 Hz, rises to about 70 a little
        // over a third of the way in and sinks to about 46 at the end.
        const float contour = 1.0f + 0.28f * std::sin(kPi * std::min(1.0f, x * 1.3f)) - 0.2f * x;
        const float f0 = 58.0f * c.pitch * contour * (1.0f + 0.025f * std::sin(kTwoPi * 4.5f * t) + 0.04f * jitter());
        phase += f0 / c.sr;
        sub += f0 * 0.5f / c.sr;
        // The square runs at half the frequency and makes successive cycles alternate between 1.6
        // and 0.4 of their size, which adds a growl an octave below.
        const float square = saw(sub) > 0 ? 1.0f : -1.0f;
        float src = saw(phase) * (1.0f + 0.6f * square);
        src += c.rng.bipolar() * 0.4f * (0.5f + 0.5f * std::sin(kTwoPi * phase));
        const float shaped = f1(src) * 1.0f + f2(src) * 0.8f + f3(src) * 0.35f;
        // Fades in over 0.25 s and out over the last 0.8 s. The loop stops at len, so the second
        // ramp does not go negative.
        const float env = std::min(1.0f, t / 0.25f) * std::min(1.0f, (len - t) / 0.8f) *
                          (0.75f + 0.25f * std::sin(kPi * x)) * (1.0f + 0.08f * std::sin(kTwoPi * 7.0f * t));
        // tanh bends the peaks over, which adds grit and keeps the result within -1..1.
        b[i] = std::tanh(1.8f * air(shaped) * env * 3.0f);
    }
}

void monsterCallReverb(Buf& b, Ctx& c) {
    // The call as its echo from the corridors: the same take, heard only through the room.
    Ctx callCtx{c.sr, c.pitch, std::min(2.8f, c.length * 0.6f), c.variant, Rng(c.rng.next())};
    // The call gets its own Ctx and an Rng seeded by one draw from the outer one. At 4.6 s it
    // lasts 2.76 s, and because this buffer has the full length, the remaining 1.84 s of silence
    // give the echo room to ring.
    Buf call(b.size(), 0.0f);
    monsterCall(call, callCtx);
    Buf wet = reverb(call, c.sr, 1.6f, 0.45f, 0.04f);
    Biquad dark = Biquad::make(BK::Lowpass, c.sr, 2500.0f, 0.7f);
    const float len = c.length;
    for (size_t i = 0; i < b.size(); ++i) b[i] = dark(wet[i]) * std::min(1.0f, (len - c.time(i)) / 0.6f);
}

void heavyStep(Buf& b, Ctx& c, float t0, float gain) {
    addThump(b, c, t0, c.rng.range(52, 60), 38, 0.12f, gain);
    addNoiseBurst(b, c, t0, 0.06f, gain * 0.7f, Biquad::make(BK::Lowpass, c.sr, 400.0f * c.pitch, 0.8f));
    // Two short clicks, 40 and 70 ms after the footfall. Their filter is not transposed.
    for (float d : {0.04f, 0.07f}) addNoiseBurst(b, c, t0 + d, 0.004f, gain * 0.3f, Biquad::make(BK::Highpass, c.sr, 3500.0f, 0.8f));
    addNoiseHump(b, c, t0, 0.1f, gain * 0.1f, Biquad::make(BK::Bandpass, c.sr, 900.0f * c.pitch, 1.0f));
}

void monsterSteps(Buf& b, Ctx& c) {
    // The steps are half a loop apart, so the walk stays even across the seam: 0.05 and 1.05 s at
    // the default 2 s. The second is a little weaker. What rings past the loop's length goes into
    // the tail that closeLoop() folds over the start.
    const float half = c.length * 0.5f;
    heavyStep(b, c, 0.05f, 1.0f);
    heavyStep(b, c, 0.05f + half, 0.9f);
}

void monsterRun(Buf& b, Ctx& c) {
    const float quarter = c.length * 0.25f;
    for (int i = 0; i < 4; ++i) {
        // Four footfalls a quarter of the loop apart, at 0.02, 0.32, 0.62 and 0.92 s for the
        // default 1.2 s, alternating strong and weak.
        const float t0 = 0.02f + quarter * static_cast<float>(i);
        const float g = i % 2 == 0 ? 1.0f : 0.8f;
        addThump(b, c, t0, c.rng.range(62, 70), 45, 0.07f, g);
        addNoiseBurst(b, c, t0, 0.04f, g * 0.6f, Biquad::make(BK::Lowpass, c.sr, 600.0f * c.pitch, 0.8f));
        addNoiseBurst(b, c, t0 + 0.03f, 0.004f, g * 0.25f, Biquad::make(BK::Highpass, c.sr, 3500.0f, 0.8f));
    }
    for (int i = 0; i < 2; ++i)
        addNoiseHump(b, c, 0.1f + c.length * 0.5f * static_cast<float>(i), c.length * 0.3f, 0.3f,
                     Biquad::make(BK::Bandpass, c.sr, 600.0f * c.pitch, 1.5f), 1.5f);
}

void doorOpen(Buf& b, Ctx& c) {
    addMetalClick(b, c, 0.02f, 1800, 0.5f);
    // The latch has a fixed time while the creak stretches with the length: at 1.6 s it runs from
    // 0.15 to 1.35 s, its impulses speeding up from 28 to 55 a second.
    addCreak(b, c, 0.15f, c.length * 0.75f, 28, 55, 620, 1350, 0.9f);
    addNoiseHump(b, c, 0.1f, c.length * 0.8f, 0.1f, Biquad::make(BK::Lowpass, c.sr, 500.0f, 0.7f));
}

void doorClose(Buf& b, Ctx& c) {
    // The times in this sound are fixed. The creak fades out by 0.3 s, the door hits at 0.35 and
    // the latch settles in three clicks of falling strength, so a clip shorter than 0.35 s
    // contains no slam.
    addCreak(b, c, 0.0f, 0.3f, 60, 35, 620, 1350, 0.6f);
    addThump(b, c, 0.35f, 75, 50, 0.09f, 1.0f);
    addModes(b, c, 0.35f, {{150, 0.12f, 1.0f}, {340, 0.08f, 0.7f}, {590, 0.06f, 0.5f}, {960, 0.04f, 0.3f}}, 0.6f, 0.04f);
    addNoiseBurst(b, c, 0.35f, 0.05f, 0.7f, Biquad::make(BK::Lowpass, c.sr, 1500.0f * c.pitch, 0.8f));
    addMetalClick(b, c, 0.37f, 1700, 0.45f);
    addMetalClick(b, c, 0.45f, 2100, 0.15f);
    addMetalClick(b, c, 0.52f, 1900, 0.1f);
}

void doorUnlock(Buf& b, Ctx& c) {
    Wander jitter(c.rng, c.sr, 40.0f);
    Biquad scrape = Biquad::make(BK::Highpass, c.sr, 2500.0f * c.pitch, 0.7f);
    Biquad ring = Biquad::make(BK::Bandpass, c.sr, 3200.0f * c.pitch, 15.0f);
    for (size_t i = c.index(0.02f); i < std::min(b.size(), c.index(0.22f)); ++i) {
        const float n = scrape(c.rng.bipolar()) * (0.6f + 0.4f * jitter()) * hump(c.time(i), 0.02f, 0.2f);
        // The scrape is heard faintly by itself and, louder, through a narrow resonance it sets
        // ringing, which gives the metallic edge.
        b[i] += 0.25f * n + 1.5f * ring(n);
    }
    addMetalClick(b, c, 0.32f, 2400, 0.8f);
    addMetalClick(b, c, 0.46f, 1600, 0.9f);
    addThump(b, c, 0.46f, 180, 150, 0.03f, 0.4f);
}

void pickUp(Buf& b, Ctx& c) {
    Wander flutter(c.rng, c.sr, 30.0f);
    Biquad cloth = Biquad::make(BK::Bandpass, c.sr, 3000.0f * c.pitch, 0.8f);
    // Starts from index 0 and applies the hump itself, because the flutter has to be multiplied in
    // sample by sample, which addNoiseHump() does not offer.
    for (size_t i = 0; i < std::min(b.size(), c.index(0.35f)); ++i)
        b[i] += 0.4f * cloth(c.rng.bipolar()) * hump(c.time(i), 0.0f, 0.35f) * (0.6f + 0.4f * flutter());
    addThump(b, c, 0.05f, 220, 180, 0.015f, 0.4f);
    addMetalClick(b, c, 0.05f, 2600, 0.12f);
}

void pictureRead(Buf& b, Ctx& c) {
    // Two flips of a sheet of paper: sparse crackle over a swish.
    Biquad crackleHp = Biquad::make(BK::Highpass, c.sr, 1800.0f * c.pitch, 0.7f);
    Biquad crackleBp = Biquad::make(BK::Bandpass, c.sr, 4500.0f * c.pitch, 1.0f);
    Biquad swish;
    // Each pair is a start and a duration: 0.05 to 0.5 s and 0.6 to 1.05 s.
    const float flips[2][2] = {{0.05f, 0.45f}, {0.6f, 0.45f}};
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.time(i);
        float env = 0, x = 0;
        // Takes the louder flip at this moment and how far through it we are, from 0 to 1. That
        // progress sweeps the swish from 2000 up to 5000 Hz.
        for (const auto& f : flips)
            if (float h = hump(t, f[0], f[1], 0.8f); h > env) {
                env = h;
                x = (t - f[0]) / f[1];
            }
        if (i % 32 == 0) swish.set(BK::Bandpass, c.sr, (2000.0f + 3000.0f * x) * c.pitch, 1.2f);
        // The chance per sample is divided by the rate, so there are about 180 crackles a second
        // at 22050 and at 44100 alike.
        const float impulse = c.rng.uniform() < 180.0f / c.sr ? c.rng.bipolar() : 0.0f;
        b[i] += env * (crackleBp(crackleHp(impulse)) * 6.0f + 0.25f * swish(c.rng.bipolar()));
    }
}

void addBeep(Buf& b, Ctx& c, float t0, float dur, float f0, float f1, float gain) {
    float phase = 0;
    for (size_t i = c.index(t0); i < std::min(b.size(), c.index(t0 + dur)); ++i) {
        const float x = (c.time(i) - t0) / dur;
        phase += (f0 + (f1 - f0) * x) * c.pitch / c.sr;
        // The first three odd harmonics at 1, 1/3 and 1/5: the beginnings of a square wave,
        // brighter than a plain sine.
        const float s = std::sin(kTwoPi * phase) + std::sin(3 * kTwoPi * phase) / 3 + std::sin(5 * kTwoPi * phase) / 5;
        // Rises over the first 5% of the beep and falls over the last 10%, so neither end clicks.
        b[i] += gain * s * std::min(1.0f, x / 0.05f) * std::min(1.0f, (1 - x) / 0.1f);
    }
}

void cameraOn(Buf& b, Ctx& c) {
    addMetalClick(b, c, 0.01f, 2200, 0.5f);
    addBeep(b, c, 0.06f, 0.16f, 880, 1320, 0.35f);
    addBeep(b, c, 0.26f, 0.08f, 1760, 1760, 0.3f);
    // The 20 ms attack lets the hiss swell in under the beep, where the default 1 ms would make it
    // a tick.
    addNoiseBurst(b, c, 0.06f, 0.2f, 0.12f, Biquad::make(BK::Highpass, c.sr, 3000.0f, 0.7f), 0.02f);
    addThump(b, c, 0.06f, 120, 120, 0.25f, 0.08f);
}

void cameraOff(Buf& b, Ctx& c) {
    addMetalClick(b, c, 0.01f, 2000, 0.5f);
    float phase = 0;
    for (size_t i = c.index(0.03f); i < std::min(b.size(), c.index(0.33f)); ++i) {
        const float x = (c.time(i) - 0.03f) / 0.3f;
        // Falls by equal ratios in equal times: 1400 Hz at the start, about 592 halfway and 250 at
        // the end, before transposition.
        phase += 1400.0f * std::pow(250.0f / 1400.0f, x) * c.pitch / c.sr;
        b[i] += 0.4f * std::sin(kTwoPi * phase) * (1 - x);
    }
    addNoiseBurst(b, c, 0.3f, 0.03f, 0.3f, Biquad::make(BK::Highpass, c.sr, 2500.0f, 0.7f));
}

void cameraClick(Buf& b, Ctx& c) {
    // Two clicks, at 5 and 70 ms, each a burst of noise with struck modes; the second is lower and
    // weaker.
    addNoiseBurst(b, c, 0.005f, 0.006f, 0.8f, Biquad::make(BK::Highpass, c.sr, 2000.0f * c.pitch, 0.7f));
    addModes(b, c, 0.005f, {{2600, 0.01f, 1.0f}, {4100, 0.006f, 0.6f}}, 0.5f);
    addNoiseBurst(b, c, 0.07f, 0.005f, 0.5f, Biquad::make(BK::Highpass, c.sr, 2400.0f * c.pitch, 0.7f));
    addModes(b, c, 0.07f, {{900, 0.03f, 1.0f}}, 0.25f);
}

void lampBuzz(Buf& b, Ctx& c) {
    const float mains = 100.0f * c.pitch;
    Biquad buzz = Biquad::make(BK::Bandpass, c.sr, 2500.0f, 2.0f);
    Biquad crackle = Biquad::make(BK::Bandpass, c.sr, 3500.0f, 3.0f);
    // Two brief dips in the hum at random places: the first between 0.2 and 0.8 of the length, the
    // second between 0.55 and 0.85.
    const float dip1 = c.rng.range(0.2f, 0.8f) * c.length, dip2 = c.rng.range(1.1f, 1.7f) / 2.0f * c.length;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.time(i);
        const float ph = mains * t;
        const float hum = std::tanh(3.0f * std::sin(kTwoPi * ph)) * 0.35f;
        const float fizz = buzz(saw(ph)) * 0.5f;
        // About six crackles a second whatever the sample rate. They are added after the flicker,
        // so a dip does not quieten them.
        const float impulse = c.rng.uniform() < 6.0f / c.sr ? c.rng.bipolar() * 8.0f : 0.0f;
        const float flicker = 1.0f - 0.6f * (hump(t, dip1, 0.04f) + hump(t, dip2, 0.05f));
        b[i] = (hum + fizz) * flicker + crackle(impulse);
    }
}

void powerOff(Buf& b, Ctx& c) {
    addThump(b, c, 0.0f, 90, 60, 0.06f, 0.9f);
    addMetalClick(b, c, 0.0f, 1500, 0.6f);
    float phase = 0;
    const float len = c.length;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.time(i);
        // Starts at 178 Hz and sinks towards 18 before transposition. The time constants here and
        // in the envelope are fractions of the length, so a longer clip winds down more slowly.
        const float f = (160.0f * std::exp(-t / (0.27f * len)) + 18.0f) * c.pitch;
        phase += f / c.sr;
        const float s = std::sin(kTwoPi * phase) + 0.5f * std::sin(2 * kTwoPi * phase) + 0.25f * std::sin(3 * kTwoPi * phase);
        b[i] += 0.5f * s * std::exp(-t / (0.35f * len)) * std::min(1.0f, t / 0.01f);
    }
    addModes(b, c, 0.3f, {{5200, 0.05f, 1.0f}, {6900, 0.04f, 0.6f}}, 0.15f);
}

void clockTicking(Buf& b, Ctx& c) {
    const float half = c.length * 0.5f;
    addModes(b, c, 0.01f, {{3100, 0.012f, 1.0f}, {4700, 0.009f, 0.6f}, {6900, 0.006f, 0.4f}, {1250, 0.02f, 0.3f}}, 0.8f);
    // The tock comes half a loop after the tick, one second at the default length, and its modes
    // are lower so that the two can be told apart.
    addModes(b, c, 0.01f + half, {{2300, 0.014f, 1.0f}, {3600, 0.01f, 0.6f}, {5200, 0.007f, 0.35f}, {900, 0.025f, 0.35f}}, 0.8f);
    addNoiseBurst(b, c, 0.01f, 0.002f, 0.2f, Biquad::make(BK::Highpass, c.sr, 4000.0f, 0.7f));
    addNoiseBurst(b, c, 0.01f + half, 0.002f, 0.2f, Biquad::make(BK::Highpass, c.sr, 3000.0f, 0.7f));
}

// Music drones: slow pads whose movements repeat a whole number of times per loop.
void drone(Buf& b, Ctx& c) {
    const float L = c.length;
    // Slow movements below run at 1, 2 or 3 times this rate, so they are back where they began
    // when the loop ends, whatever its length. The notes themselves need not be; closeLoop()
    // covers their seam.
    const float cycle = 1.0f / L;  // one slow movement per loop
    switch (c.variant) {
        case 1: {  // a low cluster with a minor second on top, a slowly opening filter
            const float notes[] = {55.0f, 55.3f, 82.5f, 110.4f, 116.5f};
            float phases[5] = {};
            // Random starting phases keep the five saws from jumping together on the first sample.
            // The pair at 55 and 55.3 Hz then drifts in and out of step about every 3.3 s.
            for (float& p : phases) p = c.rng.uniform();
            Biquad lp;
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = c.time(i);
                // The cutoff opens from 300 to 900 Hz by the middle of the loop and closes again.
                if (i % 32 == 0) lp.set(BK::Lowpass, c.sr, 300.0f + 600.0f * (0.5f - 0.5f * std::cos(kTwoPi * cycle * t)), 1.2f);
                float s = 0;
                for (int k = 0; k < 5; ++k) {
                    phases[k] += notes[k] * c.pitch / c.sr;
                    s += saw(phases[k]) * (k < 2 ? 0.5f : 0.3f);
                }
                b[i] = lp(s) * (0.85f + 0.15f * std::sin(kTwoPi * 2 * cycle * t));
            }
            break;
        }
        case 2: {  // a tritone in the deep, a thin whistle and wind above it
            Biquad wind = Biquad::make(BK::Bandpass, c.sr, 400.0f, 0.5f);
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = c.time(i);
                const float p = c.pitch;
                // 41.2 and 58.27 Hz are a tritone apart; the 82.4 and 116.54 Hz sines double each
                // an octave higher.
                float s = std::sin(kTwoPi * 41.2f * p * t) + 0.4f * std::sin(kTwoPi * 82.4f * p * t) +
                          0.7f * std::sin(kTwoPi * 58.27f * p * t) + 0.25f * std::sin(kTwoPi * 116.54f * p * t);
                s *= 0.35f;
                const float whistle = std::sin(kTwoPi * 1318.5f * p * t + 0.8f * std::sin(kTwoPi * 5.0f * t));
                s += 0.06f * whistle * (0.5f + 0.5f * std::sin(kTwoPi * 3 * cycle * t));
                s += 0.1f * wind(c.rng.bipolar()) * (0.6f + 0.4f * std::sin(kTwoPi * 2 * cycle * t));
                b[i] = s;
            }
            break;
        }
        case 3: {  // metallic: inharmonic partials beating against detuned twins
            const float ratios[] = {1.0f, 2.41f, 3.93f, 5.37f, 7.11f};
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = c.time(i);
                float s = 0;
                for (int k = 0; k < 5; ++k) {
                    const float f = 73.4f * ratios[k] * c.pitch;
                    // Each partial has a twin 0.3 to 1.5 Hz higher, so the pairs beat at different
                    // speeds; higher partials are quieter.
                    s += (std::sin(kTwoPi * f * t) + std::sin(kTwoPi * (f + 0.3f * (k + 1)) * t)) / static_cast<float>(k + 2);
                }
                // The quarter-turn offset starts the swell at its lowest, 0.2, and peaks at 1.0 in
                // the middle of the loop.
                b[i] = s * (0.6f + 0.4f * std::sin(kTwoPi * cycle * t - kPi / 2));
            }
            break;
        }
        default: {  // a heartbeat under a low pad
            Biquad lp = Biquad::make(BK::Lowpass, c.sr, 250.0f, 0.9f);
            Biquad bed = Biquad::make(BK::Bandpass, c.sr, 300.0f, 0.6f);
            // A whole number of beats must fit or the rhythm would stumble at the seam: 12 s gives
            // 12 beats, 7.4 s gives 7 beats of 1.06 s. The minimum of 1 covers lengths that round
            // to 0.
            const float beats = std::max(1.0f, std::round(L));  // about one beat a second
            const float beatLen = L / beats;
            float phase = 0;
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = c.time(i);
                phase += 98.0f * c.pitch / c.sr;
                float s = 0.5f * std::sin(kTwoPi * 49.0f * c.pitch * t) + 0.3f * lp(saw(phase));
                // "lub" at the start of each beat, a softer "dub" 0.22 s later
                const float inBeat = std::fmod(t, beatLen);
                float pulse = std::exp(-inBeat / 0.06f);
                if (inBeat > 0.22f) pulse += 0.7f * std::exp(-(inBeat - 0.22f) / 0.05f);
                s += 0.9f * std::sin(kTwoPi * 45.0f * t) * pulse;
                s += 0.08f * bed(c.rng.bipolar());
                b[i] = s;
            }
            break;
        }
    }
}

void scareSting(Buf& b, Ctx& c) {
    Buf dry(b.size(), 0.0f);
    addNoiseBurst(dry, c, 0.0f, 0.25f, 0.8f, Biquad::make(BK::Lowpass, c.sr, 6000.0f, 0.7f));
    addThump(dry, c, 0.0f, 60, 35, 0.6f, 1.0f);
    const float cluster[] = {293.7f, 311.1f, 329.6f, 349.2f, 415.3f, 466.2f};
    Biquad lp = Biquad::make(BK::Lowpass, c.sr, 5000.0f, 0.7f);
    float phases[6] = {};
    float screech = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
        const float t = c.time(i);
        // The whole cluster sags by 8% over the length, keeping its intervals.
        const float bend = 1.0f - 0.08f * std::min(1.0f, t / c.length);
        float s = 0;
        for (int k = 0; k < 6; ++k) {
            phases[k] += cluster[k] * c.pitch * bend / c.sr;
            s += saw(phases[k]);
        }
        const float env = std::min(1.0f, t / 0.008f) * std::exp(-t / 1.2f);
        // A separate whistle sinks from 2100 Hz by 15%, shaken 3% either way eleven times a
        // second.
        screech += 2100.0f * c.pitch * (1.0f - 0.15f * t / c.length) * (1.0f + 0.03f * std::sin(kTwoPi * 11.0f * t)) / c.sr;
        dry[i] += lp(s) * 0.25f * env + 0.25f * std::sin(kTwoPi * screech) * std::exp(-t / 0.9f);
    }
    Buf wet = reverb(dry, c.sr, 1.3f, 0.3f, 0.02f);
    for (size_t i = 0; i < b.size(); ++i) b[i] = dry[i] + 0.35f * wet[i];
}

// The catch: a ragged breath in, then a shriek of two voices a tritone apart that climbs,
// breaks and rasps through a throat's formants, into the room.
void monsterScream(Buf& b, Ctx& c) {
    Buf dry(b.size(), 0.0f);
    const float len = c.length;
    // The breath fills exactly this time and the voice starts where it ends, so moving one moves
    // the other.
    const float onset = 0.12f;
    addNoiseHump(dry, c, 0.0f, onset, 0.25f, Biquad::make(BK::Bandpass, c.sr, 1800.0f * c.pitch, 1.2f));
    Biquad f1 = Biquad::make(BK::Bandpass, c.sr, 900.0f * c.pitch, 2.5f);
    Biquad f2 = Biquad::make(BK::Bandpass, c.sr, 1500.0f * c.pitch, 3.0f);
    Biquad f3 = Biquad::make(BK::Bandpass, c.sr, 3100.0f * c.pitch, 5.0f);
    Biquad rasp = Biquad::make(BK::Highpass, c.sr, 1200.0f, 0.7f);
    Wander jitter(c.rng, c.sr, 30.0f);
    float a = 0, d = 0;
    const size_t n = std::min(dry.size(), c.index(len));
    for (size_t i = c.index(onset); i < n; ++i) {
        const float t = c.time(i) - onset, x = t / (len - onset);
        // Up fast, a crack near the top, then sagging as the breath runs out.
        const float contour = 0.62f + 0.38f * std::min(1.0f, t / 0.09f) + 0.12f * std::sin(kPi * std::min(1.0f, x * 1.6f)) -
                              0.25f * x * x + (t > 0.32f && t < 0.4f ? 0.18f : 0.0f);
        const float wobble = 1.0f + 0.035f * std::sin(kTwoPi * 7.5f * t) + 0.05f * jitter();
        const float f0 = 560.0f * c.pitch * contour * wobble;
        a += f0 / c.sr;
        // The factor 1.4142 puts the second voice a tritone above the first.
        d += f0 * 1.4142f / c.sr;
        float src = saw(a) + 0.6f * saw(d);
        src += c.rng.bipolar() * (0.5f + 0.5f * saw(a));
        // The added noise is scaled by the first voice's waveform, so the rasp pulses with the
        // shriek and does not lie over it as a steady hiss.
        const float shaped = f1(src) + 0.9f * f2(src) + 0.45f * f3(src) + 0.3f * rasp(c.rng.bipolar()) * std::abs(saw(a));
        const float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (len - onset - t) / 0.5f);
        dry[i] += std::tanh(2.6f * shaped * env) * 0.85f;
    }
    // Rendered from the finished dry mix, so the breath is reverberated along with the voice.
    Buf wet = reverb(dry, c.sr, 1.1f, 0.35f, 0.015f);
    for (size_t i = 0; i < b.size(); ++i) b[i] = dry[i] * 0.8f + 0.3f * wet[i];
}

void impact(Buf& b, Ctx& c) {
    addThump(b, c, 0.005f, 85, 55, 0.08f, 1.0f);
    addModes(b, c, 0.005f, {{140, 0.1f, 1.0f}, {330, 0.07f, 0.6f}, {610, 0.05f, 0.4f}, {1200, 0.03f, 0.25f}}, 0.5f, 0.05f);
    addNoiseBurst(b, c, 0.005f, 0.04f, 0.7f, Biquad::make(BK::Lowpass, c.sr, 2000.0f * c.pitch, 0.8f));
    // A smaller second knock 85 ms later, as of the object settling.
    addModes(b, c, 0.09f, {{260, 0.04f, 1.0f}, {700, 0.02f, 0.5f}}, 0.2f, 0.05f);
}

void buttonPress(Buf& b, Ctx& c) {
    addModes(b, c, 0.003f, {{1800, 0.008f, 1.0f}, {2900, 0.006f, 0.6f}, {4400, 0.004f, 0.4f}}, 0.7f);
    addThump(b, c, 0.003f, 300, 260, 0.01f, 0.4f);
    // The release of the button, lighter than the press at 3 ms.
    addModes(b, c, 0.08f, {{2100, 0.006f, 1.0f}, {3300, 0.004f, 0.5f}}, 0.35f);
}

void leverPull(Buf& b, Ctx& c) {
    float t = 0.05f;
    for (int i = 0; i < 6; ++i) {
        addMetalClick(b, c, t, 2200.0f + 150.0f * static_cast<float>(i % 2), 0.45f);
        // The gaps widen from 60 to 140 ms, so the six clicks fall at 0.05, 0.11, 0.19, 0.29, 0.41
        // and 0.55 s, ahead of the clunk at 0.7.
        t += 0.06f + 0.02f * static_cast<float>(i);
    }
    addThump(b, c, 0.7f, 110, 70, 0.08f, 0.9f);
    addModes(b, c, 0.7f, {{600, 0.1f, 1.0f}, {1150, 0.08f, 0.6f}, {1900, 0.06f, 0.4f}}, 0.5f, 0.03f);
    addNoiseBurst(b, c, 0.7f, 0.03f, 0.5f, Biquad::make(BK::Lowpass, c.sr, 3000.0f, 0.7f));
}

// One rap of knuckles on a wooden door: the knock itself, the panel ringing, the frame.
void addRap(Buf& b, Ctx& c, float t0, float gain) {
    addThump(b, c, t0, 120, 85, 0.035f, gain);
    addModes(b, c, t0, {{165, 0.07f, 1.0f}, {380, 0.05f, 0.7f}, {730, 0.03f, 0.45f}, {1280, 0.018f, 0.3f}}, gain * 0.7f, 0.04f);
    addNoiseBurst(b, c, t0, 0.01f, gain * 0.5f, Biquad::make(BK::Lowpass, c.sr, 2200.0f * c.pitch, 0.8f));
}

// Two raps per loop, a quarter and a little over a half of the way in: the beat of a fist
// that knocks and knocks.
void doorKnock(Buf& b, Ctx& c) {
    // At 0.9 s the raps fall at about 0.20 and 0.55 s: a gap of 0.35 s, then 0.55 s across the
    // seam to the next pair.
    addRap(b, c, 0.22f * c.length, 1.0f);
    addRap(b, c, 0.61f * c.length, 0.85f);
}

// A cry far off down the corridors: a voice gliding up and breaking down again through
// the vowel "ah", mostly heard as its echo.
void scream(Buf& b, Ctx& c) {
    // The voice uses 55% of the clip, 1.76 s of the default 3.2, and the rest is left for the
    // echo.
    const float len = c.length * 0.55f;
    Biquad f1 = Biquad::make(BK::Bandpass, c.sr, 820.0f * c.pitch, 5.0f);
    Biquad f2 = Biquad::make(BK::Bandpass, c.sr, 1250.0f * c.pitch, 6.0f);
    Biquad f3 = Biquad::make(BK::Bandpass, c.sr, 2900.0f * c.pitch, 8.0f);
    Wander jitter(c.rng, c.sr, 18.0f);
    Buf dry(b.size(), 0.0f);
    float phase = 0;
    for (size_t i = 0; i < std::min(b.size(), c.index(len)); ++i) {
        const float t = c.time(i), x = t / len;
        // Rises from 0.6 to 1.0 in the first quarter, then falls to about 0.66. Both branches give
        // 1.0 at x = 0.25, so the pitch does not jump.
        const float contour = x < 0.25f ? 0.6f + 1.6f * x : 1.0f - 0.45f * (x - 0.25f);
        const float f0 = 620.0f * c.pitch * contour * (1.0f + 0.035f * std::sin(kTwoPi * 6.0f * t) + 0.03f * jitter());
        phase += f0 / c.sr;
        const float src = saw(phase) + 0.35f * c.rng.bipolar();
        // Rounding may push x just past 1; without the floor at 0, pow() would return NaN.
        const float env = std::min(1.0f, t / 0.06f) * std::pow(std::max(0.0f, 1.0f - x), 0.6f);
        dry[i] = std::tanh(2.0f * (f1(src) + 0.7f * f2(src) + 0.3f * f3(src)) * env);
    }
    Buf wet = reverb(dry, c.sr, 1.7f, 0.35f, 0.05f);
    Biquad distance = Biquad::make(BK::Lowpass, c.sr, 3200.0f, 0.7f);
    // The echo outweighs the direct voice by about three to one and the low-pass dulls both, which
    // places the cry far away.
    for (size_t i = 0; i < b.size(); ++i) b[i] = distance(0.35f * dry[i] + wet[i]);
}

// A public-address announcement: a three-note chime, then a voice too muffled by the old
// loudspeaker to be understood, syllables at the pace of speech.
void announcement(Buf& b, Ctx& c) {
    const float notes[3] = {784.0f, 659.3f, 523.3f};
    for (int n = 0; n < 3; ++n) {
        const float t0 = 0.05f + 0.42f * static_cast<float>(n);
        addModes(b, c, t0, {{notes[n], 0.5f, 1.0f}, {notes[n] * 2.0f, 0.25f, 0.35f}, {notes[n] * 3.01f, 0.12f, 0.15f}}, 0.5f);
    }
    // The voice waits for the chime, whose notes start at 0.05, 0.47 and 0.89 s. A clip of 1.9 s
    // or less leaves no room for it, and the loop below does not run.
    const float voiceStart = 1.5f, voiceEnd = c.length - 0.4f;
    Biquad band = Biquad::make(BK::Bandpass, c.sr, 1100.0f * c.pitch, 0.9f);
    Biquad formant = Biquad::make(BK::Bandpass, c.sr, 600.0f * c.pitch, 2.5f);
    Biquad horn = Biquad::make(BK::Highpass, c.sr, 350.0f, 0.7f);
    Wander intonation(c.rng, c.sr, 1.5f);
    Wander syllables(c.rng, c.sr, 4.5f);
    float phase = 0;
    for (size_t i = c.index(voiceStart); i < std::min(b.size(), c.index(voiceEnd)); ++i) {
        const float t = c.time(i);
        phase += 125.0f * c.pitch * (1.0f + 0.12f * intonation()) / c.sr;
        const float buzz = saw(phase) + 0.2f * c.rng.bipolar();
        // The negative half of the wander becomes silence, which leaves irregular gaps like those
        // between words.
        const float syllable = std::max(0.0f, syllables());
        const float env = hump(t, voiceStart, voiceEnd - voiceStart, 0.3f) * syllable;
        b[i] += 0.9f * std::tanh(3.0f * horn(band(buzz) + 0.6f * formant(buzz))) * env;
    }
}

// A door handle tried and shaken: the latch clacking against its strike plate, faster and
// harder, then let go.
void handleRattle(Buf& b, Ctx& c) {
    float t = 0.04f;
    for (int i = 0; i < 9; ++i) {
        // The strength climbs from 0.5 to full by the sixth clack.
        const float g = 0.5f + 0.5f * std::min(1.0f, static_cast<float>(i) / 5.0f);
        addMetalClick(b, c, t, c.rng.range(1500.0f, 1900.0f), g);
        addThump(b, c, t + 0.005f, 170, 130, 0.02f, g * 0.5f);
        addModes(b, c, t, {{210, 0.05f, 1.0f}, {470, 0.03f, 0.5f}}, g * 0.25f, 0.05f);
        // The gap starts at 120 ms and shrinks by 8 ms per clack, varied by 15% either way so that
        // it does not sound mechanical. Even with the longest gaps the final clack comes at about
        // 1.07 s, inside the default 1.2.
        t += std::max(0.055f, 0.12f - 0.008f * static_cast<float>(i)) * (0.85f + 0.3f * c.rng.uniform());
    }
    addMetalClick(b, c, t + 0.12f, 1300, 0.7f);
}

// A vending mechanism: a small motor winding up, gears rattling, then the card dropping
// into the tray with a click.
void dispense(Buf& b, Ctx& c) {
    const float motorEnd = 0.7f * c.length;
    Biquad whine = Biquad::make(BK::Bandpass, c.sr, 900.0f * c.pitch, 3.0f);
    float phase = 0;
    for (size_t i = 0; i < std::min(b.size(), c.index(motorEnd)); ++i) {
        const float t = c.time(i), x = t / motorEnd;
        // The motor speeds up from 60 to 110 Hz in the first third of its run, then holds.
        phase += (60.0f + 50.0f * std::min(1.0f, x * 3.0f)) * c.pitch / c.sr;
        const float gears = c.rng.uniform() < 90.0f / c.sr ? c.rng.bipolar() * 3.0f : 0.0f;
        b[i] += 0.35f * hump(t, 0.0f, motorEnd, 0.4f) * (whine(saw(phase)) * 1.5f + gears);
    }
    // The card's sounds are timed from the motor's end, so they stay behind it at any length.
    addMetalClick(b, c, motorEnd + 0.02f, 2300, 0.6f);
    addModes(b, c, motorEnd + 0.08f, {{1900, 0.02f, 1.0f}, {3100, 0.012f, 0.5f}}, 0.3f);
    addNoiseBurst(b, c, motorEnd + 0.08f, 0.02f, 0.3f, Biquad::make(BK::Highpass, c.sr, 2000.0f, 0.7f));
}

// A few notes of an old upright piano, slow and out of tune, as if a finger wandered down
// the keys: each note its stretched partials, a hammer's knock and a long decay.
void pianoPhrase(Buf& b, Ctx& c) {
    const float notes[5] = {659.3f, 622.3f, 523.3f, 493.9f, 329.6f};
    const float times[5] = {0.05f, 0.75f, 1.5f, 2.45f, 3.5f};
    for (int n = 0; n < 5; ++n) {
        // Each note is off by up to 1.2%, about a fifth of a semitone. The pitch parameter is left
        // out here because addModes() applies it.
        const float f = notes[n] * (1.0f + 0.012f * c.rng.bipolar());
        const float decay = n == 4 ? 1.6f : 0.9f;
        addModes(b, c, times[n],
                 {{f, decay, 1.0f}, {f * 1.003f, decay * 0.9f, 0.6f}, {f * 2.01f, decay * 0.5f, 0.45f},
                  {f * 3.03f, decay * 0.3f, 0.25f}, {f * 4.07f, decay * 0.2f, 0.12f}},
                 0.35f);
        addNoiseBurst(b, c, times[n], 0.006f, 0.15f, Biquad::make(BK::Bandpass, c.sr, 2500.0f * c.pitch, 1.0f));
    }
    // Takes the finished dry phrase before the loop below starts changing it.
    Buf wet = reverb(b, c.sr, 1.2f, 0.4f, 0.02f);
    for (size_t i = 0; i < b.size(); ++i) b[i] += 0.3f * wet[i];
}

// A box of glass falling: the thump of the box on the floor and the vials inside breaking
// and skittering.
void crash(Buf& b, Ctx& c) {
    addThump(b, c, 0.01f, 95, 55, 0.06f, 1.0f);
    addNoiseBurst(b, c, 0.01f, 0.05f, 0.8f, Biquad::make(BK::Lowpass, c.sr, 1500.0f * c.pitch, 0.8f));
    for (int k = 0; k < 14; ++k) {
        // The product of two uniform draws leans towards 0, so the fragments crowd around the
        // impact and thin out, the last before 0.512 s. The next lines make later ones quieter.
        const float t0 = 0.012f + 0.5f * c.rng.uniform() * c.rng.uniform();
        const float f = c.rng.range(2400.0f, 6500.0f);
        const float g = 0.35f * (1.0f - t0);
        addModes(b, c, t0, {{f, 0.03f, 1.0f}, {f * 1.47f, 0.02f, 0.6f}, {f * 2.3f, 0.012f, 0.4f}}, g, 0.02f);
        addNoiseBurst(b, c, t0, 0.004f, g * 0.8f, Biquad::make(BK::Highpass, c.sr, 3500.0f, 0.7f));
    }
}

using Generator = void (*)(Buf&, Ctx&);

// Ties the public description of a sound to the function that makes it. The variant reaches the
// function through Ctx, so one generator can serve several names.
struct Entry {
    SoundSynth::Sound sound;
    Generator generate;
    int variant;
};

// Each row gives the name, the default length in seconds, whether it loops, a description, the
// generator and the variant. Lookup takes the first match, so names must be unique. A generator
// for a looping sound has to cope with a buffer longer than Ctx::length.
const Entry kSounds[] = {
    {{"footstep1", 0.35f, false, "a step on a hard floor"}, footstep, 1},
    {{"footstep2", 0.35f, false, "a step on a hard floor"}, footstep, 2},
    {{"footstep3", 0.35f, false, "a step on a hard floor"}, footstep, 3},
    {{"footstep4", 0.35f, false, "a step on a hard floor"}, footstep, 4},
    {{"woodstep1", 0.42f, false, "a step on floorboards"}, woodstep, 1},
    {{"woodstep2", 0.42f, false, "a step on floorboards, with a creak"}, woodstep, 2},
    {{"woodstep3", 0.42f, false, "a step on floorboards"}, woodstep, 3},
    {{"woodstep4", 0.42f, false, "a step on floorboards, with a creak"}, woodstep, 4},
    {{"breath", 3.6f, true, "frightened breathing"}, breath, 0},
    {{"monster_call", 2.8f, false, "the monster's idle call"}, monsterCall, 0},
    {{"monster_call_reverb", 4.6f, false, "the call's echo"}, monsterCallReverb, 0},
    {{"monster_steps", 2.0f, true, "the monster walking"}, monsterSteps, 0},
    {{"monster_run", 1.2f, true, "the monster running"}, monsterRun, 0},
    {{"door_open", 1.6f, false, "a creaking door opening"}, doorOpen, 0},
    {{"door_close", 1.1f, false, "a door closing"}, doorClose, 0},
    {{"door_unlock", 0.8f, false, "a key turning in a lock"}, doorUnlock, 0},
    {{"pickup", 0.5f, false, "an item taken"}, pickUp, 0},
    {{"picture_read", 1.2f, false, "a picture handled and read"}, pictureRead, 0},
    {{"camera_on", 0.7f, false, "a security camera view switching on"}, cameraOn, 0},
    {{"camera_off", 0.5f, false, "a security camera view switching off"}, cameraOff, 0},
    {{"camera_click", 0.18f, false, "a camera switching to the next view"}, cameraClick, 0},
    {{"lamp_buzz", 2.0f, true, "a buzzing lamp"}, lampBuzz, 0},
    {{"power_off", 2.6f, false, "the power failing"}, powerOff, 0},
    {{"clock_ticking", 2.0f, true, "a ticking clock"}, clockTicking, 0},
    {{"drone1", 12.0f, true, "music: a low cluster"}, drone, 1},
    {{"drone2", 12.0f, true, "music: a tritone with a whistle and wind"}, drone, 2},
    {{"drone3", 12.0f, true, "music: metallic beating"}, drone, 3},
    {{"drone4", 12.0f, true, "music: a heartbeat under a pad"}, drone, 4},
    {{"scare_sting", 3.2f, false, "the scare"}, scareSting, 0},
    {{"monster_scream", 2.0f, false, "the monster screaming as it catches"}, monsterScream, 0},
    {{"impact", 0.7f, false, "something knocked over"}, impact, 0},
    {{"button", 0.15f, false, "a button pressed"}, buttonPress, 0},
    {{"lever", 1.0f, false, "a lever thrown"}, leverPull, 0},
    {{"door_knock", 0.9f, true, "a fist knocking on a wooden door"}, doorKnock, 0},
    {{"scream", 3.2f, false, "a cry far off"}, scream, 0},
    {{"announcement", 4.6f, false, "a chime and a muffled announcement"}, announcement, 0},
    {{"handle_rattle", 1.2f, false, "a door handle tried and shaken"}, handleRattle, 0},
    {{"dispense", 1.0f, false, "a card dispensed into a tray"}, dispense, 0},
    {{"piano_phrase", 5.2f, false, "a few notes of an out-of-tune piano"}, pianoPhrase, 0},
    {{"crash", 0.8f, false, "a box of glass falling and breaking"}, crash, 0},
};

const Entry* findEntry(std::string_view name) {
    for (const Entry& e : kSounds)
        if (e.sound.name == name) return &e;
    return nullptr;
}

// Folds the tail of an over-long render into its head with an equal-power fade, so the
// end of the loop runs into its start without a click.
void closeLoop(Buf& b, size_t length) {
    // Needs a buffer longer than `length`, with the extra part no longer than `length` itself;
    // render() makes it at most a quarter, or one sample.
    const size_t fade = b.size() - length;
    for (size_t i = 0; i < fade; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        // At the start this is nearly all tail, the natural continuation of the loop's last
        // sample, and by the end of the fade nearly all head. Halfway both weigh 0.71; the squares
        // of the weights add up to 1, which keeps the loudness of unrelated signals level.
        b[i] = b[i] * std::sin(x * kPi * 0.5f) + b[length + i] * std::cos(x * kPi * 0.5f);
    }
    b.resize(length);
}

}  // namespace

std::span<const SoundSynth::Sound> SoundSynth::catalogue() {
    // The descriptions sit inside larger entries, so they are copied once into a contiguous
    // vector. Being static, it keeps the returned span valid.
    static const std::vector<Sound> sounds = [] {
        std::vector<Sound> s;
        for (const Entry& e : kSounds) s.push_back(e.sound);
        return s;
    }();
    return sounds;
}

const SoundSynth::Sound* SoundSynth::find(std::string_view name) {
    const Entry* e = findEntry(name);
    return e ? &e->sound : nullptr;
}

// Returns a corrected copy and leaves `p` alone. Out-of-range values go to the nearest limit, NaN
// and infinities to a default: pitch 0.1 becomes 0.25, an infinite pitch 1. Only the first problem
// found is reported, and `problem` is cleared first, so an empty text means nothing was changed.
SynthParams SoundSynth::sanitised(const SynthParams& p, std::string_view* problem) {
    SynthParams s = p;
    auto flag = [&](std::string_view what) {
        if (problem && problem->empty()) *problem = what;
    };
    if (problem) *problem = {};
    if (!std::isfinite(s.gain) || s.gain < 0 || s.gain > 4) {
        flag("gain is 0..4");
        s.gain = std::isfinite(s.gain) ? std::clamp(s.gain, 0.0f, 4.0f) : 1.0f;
    }
    if (!std::isfinite(s.pitch) || s.pitch < 0.25f || s.pitch > 4) {
        flag("pitch is 0.25..4");
        s.pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.25f, 4.0f) : 1.0f;
    }
    if (!std::isfinite(s.length) || s.length < 0 || s.length > 600) {
        flag("length is 0..600 seconds (0 keeps the sound's own)");
        s.length = std::isfinite(s.length) ? std::clamp(s.length, 0.0f, 600.0f) : 0.0f;
    }
    if (!isSampleRate(s.sampleRate)) {
        flag("sampleRate is 22050 or 44100");
        s.sampleRate = 22050;
    }
    return s;
}

float SoundSynth::lengthOf(const Sound& sound, const SynthParams& params) {
    // Goes through the sample count, so the answer is the exact duration of what render() returns,
    // not the requested length before rounding.
    return static_cast<float>(sampleCount(sound, params)) / static_cast<float>(sanitised(params).sampleRate);
}

size_t SoundSynth::sampleCount(const Sound& sound, const SynthParams& params) {
    const SynthParams p = sanitised(params);
    // A length of 0 stands for the sound's own: "camera_click" at 22050 gives 0.18 s, or 3969
    // samples.
    const float seconds = p.length > 0 ? p.length : sound.length;
    return std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * static_cast<float>(p.sampleRate))));
}

std::vector<float> SoundSynth::render(std::string_view name, const SynthParams& params) {
    const Entry* entry = findEntry(name);
    if (!entry) {
        log::warn("audio", "no synthesised sound named '{}'", name);
        return {};
    }
    std::string_view problem;
    const SynthParams p = sanitised(params, &problem);
    if (!problem.empty()) log::warn("audio", "sound '{}': {}; brought into range", name, problem);

    const size_t length = sampleCount(entry->sound, p);
    const float sr = static_cast<float>(p.sampleRate);
    const float seconds = static_cast<float>(length) / sr;
    // Loops are rendered longer than asked so that closeLoop() has something to fold in: a quarter
    // of the length, at most 0.25 s. A 12 s drone at 22050 gets 5512 extra samples. One-shots get
    // none.
    const size_t tail = entry->sound.loop ? std::max<size_t>(1, static_cast<size_t>(std::min(0.25f, seconds * 0.25f) * sr)) : 0;
    Buf b(length + tail, 0.0f);
    // `seconds` leaves out the tail although the buffer includes it, so rhythms are laid out on
    // the loop's true length. The same name, seed, length, rate and pitch start from the same
    // noise; the seed is widened through an unsigned type so that negative ones are well defined.
    Ctx c{sr, p.pitch, seconds, entry->variant,
          Rng(hashName(name) ^ (static_cast<uint64_t>(static_cast<uint32_t>(p.seed)) * 0x9E3779B97F4A7C15ull))};
    entry->generate(b, c);
    // Comes before the peak is measured, because overlapping the two ends can change the peak.
    if (tail) closeLoop(b, length);

    float peak = 0;
    // A sample that is not finite counts as 0 here and is written as silence below, so it cannot
    // spoil the scale of the rest.
    for (float s : b) peak = std::max(peak, std::abs(std::isfinite(s) ? s : 0.0f));
    // Gain 1 peaks at 0.8 and gain 1.25 at 1.0; above that the clamp flattens the peaks. An
    // entirely silent buffer gets scale 0, avoiding a division by 0.
    const float scale = peak > 0 ? kPeak / peak * p.gain : 0.0f;
    for (float& s : b) s = std::isfinite(s) ? std::clamp(s * scale, -1.0f, 1.0f) : 0.0f;
    if (!entry->sound.loop) {
        // A short fade at the very end, so a shortened one-shot does not stop on a click.
        const size_t fade = std::min<size_t>(b.size(), static_cast<size_t>(0.005f * sr));
        // Counts back from the end: the last sample is multiplied by 0, the one before by 1/110 at
        // 22050, and so on over 5 ms. Loops skip this, as it would leave a gap at each repeat.
        for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return b;
}

}  // namespace gloam
