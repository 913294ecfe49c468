/*
 * Turns sound declarations from scene files, and names with the built-in prefix, into clips. A
 * declaration is checked against its allowed keys and ranges, and its clip is added to the asset
 * store only when that check recorded no error. A synthesised clip is made from a recipe: its
 * length is worked out at once, while the samples are rendered from the recipe when samples() is
 * first called. Both routes are registered by the initialiser of g_registered, so nothing in this
 * code calls them directly.
 */
#include "platform/audio/SoundClip.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"

#include <cmath>

namespace gloam {
namespace {

constexpr float kMaxClipSeconds = 3600.0f;

std::string synthNames() {
    std::string names;
    for (const SoundSynth::Sound& s : SoundSynth::catalogue()) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

void loadSoundDeclaration(const DocNode& decl, LoadContext& ctx) {
    if (!decl.isMap()) {
        ctx.error(decl, "expected a sound clip declaration: {name: x, length: seconds} or {name: x, synth: sound, ...}");
        return;
    }
    const DocNode* synth = decl.get("synth");
    static constexpr std::string_view kPlainKeys[] = {"name", "length", "sampleRate"};
    static constexpr std::string_view kSynthKeys[] = {"name", "synth", "length", "sampleRate", "gain", "pitch", "seed"};
    // The error count is taken before the checks, so one pass can report several mistakes in a
    // declaration, and errors left by earlier declarations do not block this one.
    const size_t errorsBefore = ctx.errors().size();
    for (const auto& [key, value] : decl.entries()) {
        bool known = false;
        for (std::string_view k : synth ? std::span<const std::string_view>(kSynthKeys) : std::span<const std::string_view>(kPlainKeys))
            known = known || key->scalar() == k;
        if (!known)
            ctx.error(*key, "a sound clip has no key '" + key->scalar() + "' (keys: name, length, sampleRate" +
                                (synth ? ", synth, gain, pitch, seed)" : "; with synth: also gain, pitch, seed)"));
    }
    const DocNode* nameNode = decl.get("name");
    std::string name;
    if (!nameNode || !codec::readString(*nameNode, ctx, name) || name.empty()) {
        if (!nameNode || nameNode->isScalar()) ctx.error(nameNode ? *nameNode : decl, "a sound clip declaration needs a name");
        return;
    }

    float length = 0;
    if (const DocNode* n = decl.get("length")) {
        // The range test is written as a negation so that NaN fails too: both of its comparisons
        // would be false.
        if (codec::readFloat(*n, ctx, length) && !(length > 0 && length <= kMaxClipSeconds))
            ctx.error(*n, "a clip's length is more than 0 and at most 3600 seconds, not " + n->scalar());
    } else if (!synth) {
        ctx.error(decl, "sound clip '" + name + "' needs length: (seconds) or synth: (one of " + synthNames() + ")");
    }
    // Used when the declaration names no sampleRate. A plain clip takes 8000 to 192000, both
    // included; a synthesised one must pass the synthesiser's own test.
    int rate = 22050;
    if (const DocNode* n = decl.get("sampleRate"); n && codec::readInt(*n, ctx, rate)) {
        if (synth && !SoundSynth::isSampleRate(rate)) ctx.error(*n, "a synthesised clip's sampleRate is 22050 or 44100");
        else if (!synth && (rate < 8000 || rate > 192000)) ctx.error(*n, "a clip's sampleRate is 8000..192000");
    }

    if (!synth) {
        if (ctx.errors().size() == errorsBefore) ctx.assets().add(std::make_unique<SoundClip>(name, length, rate));
        return;
    }
    std::string sound;
    if (!codec::readString(*synth, ctx, sound)) return;
    if (!SoundSynth::find(sound)) {
        ctx.error(*synth, "no synthesised sound '" + sound + "' (sounds: " + synthNames() + ")");
        return;
    }
    SynthParams params;
    params.length = length;
    params.sampleRate = rate;
    if (const DocNode* n = decl.get("gain")) codec::readFloat(*n, ctx, params.gain);
    if (const DocNode* n = decl.get("pitch")) codec::readFloat(*n, ctx, params.pitch);
    if (const DocNode* n = decl.get("seed")) codec::readInt(*n, ctx, params.seed);
    if (ctx.errors().size() != errorsBefore) return;
    std::string_view problem;
    // The corrected copy is dropped on purpose; only the problem text matters here. A file asking
    // for gain 5 gets an error, where code calling synthesised() with the same value gets 4.
    SoundSynth::sanitised(params, &problem);
    if (!problem.empty()) {
        ctx.error(decl, "sound clip '" + name + "': " + std::string(problem));
        return;
    }
    if (auto clip = SoundClip::synthesised(name, sound, params)) ctx.assets().add(std::move(clip));
}

const bool g_registered = [] {
    AssetStore::registerSection("sounds", loadSoundDeclaration);
    // The clip keeps the whole name, such as "synth/breath", while the synthesiser is asked for
    // "breath". Other prefixes and unknown sounds give nullptr.
    AssetStore::registerProvider<SoundClip>([](std::string_view name) -> std::unique_ptr<Asset> {
        if (!name.starts_with(SoundClip::kBuiltinPrefix)) return nullptr;
        const std::string_view sound = name.substr(SoundClip::kBuiltinPrefix.size());
        if (!SoundSynth::find(sound)) return nullptr;
        return SoundClip::synthesised(std::string(name), sound);
    });
    return true;
}();

}  // namespace

SoundClip::SoundClip(std::string name, float length, int sampleRate)
    : Asset(std::move(name)), m_sampleRate(sampleRate > 0 ? sampleRate : 22050) {
    // The parameter has already been moved into the base class and hides the accessor, so the
    // message must go through this->name().
    if (!std::isfinite(length) || length < 0 || length > kMaxClipSeconds) {
        log::warn("audio", "sound clip '{}': length {} is not 0..3600 seconds; it counts as 0", this->name(), length);
        length = 0;
    }
    m_length = length;
}

SoundClip::SoundClip(std::string name, std::vector<float> samples, int sampleRate)
    : Asset(std::move(name)), m_sampleRate(sampleRate > 0 ? sampleRate : 22050), m_samples(std::move(samples)) {
    if (sampleRate <= 0) log::warn("audio", "sound clip '{}': sample rate {} refused; it plays at 22050", this->name(), sampleRate);
    size_t bad = 0;
    for (float& s : m_samples)
        if (!std::isfinite(s)) {
            s = 0;
            ++bad;
        }
    if (bad) log::warn("audio", "sound clip '{}': {} samples were not numbers; they are silence", this->name(), bad);
    // Uses the corrected rate, not the argument: 44100 samples at 22050 last 2 seconds.
    m_length = static_cast<float>(m_samples.size()) / static_cast<float>(m_sampleRate);
}

std::unique_ptr<SoundClip> SoundClip::synthesised(std::string name, std::string_view sound, SynthParams params) {
    const SoundSynth::Sound* s = SoundSynth::find(sound);
    if (!s) {
        log::warn("audio", "sound clip '{}': no synthesised sound '{}'", name, sound);
        return nullptr;
    }
    params = SoundSynth::sanitised(params);
    // The length comes from the sample count that render() will produce, so timekeeping agrees
    // with the audio before any of it exists.
    auto clip = std::make_unique<SoundClip>(std::move(name), SoundSynth::lengthOf(*s, params), params.sampleRate);
    clip->m_seamless = s->loop;
    clip->m_synth = Recipe{std::string(sound), params};
    return clip;
}

const std::vector<float>& SoundClip::samples() const {
    // The flag, not an empty vector, marks the work as done. It and the samples are mutable
    // because this getter is const.
    if (m_synth && !m_rendered) {
        m_samples = SoundSynth::render(m_synth->sound, m_synth->params);
        m_rendered = true;
    }
    return m_samples;
}

}  // namespace gloam
