/*
 * Plays a scene's voices through OpenAL with a fixed pool of sources. setUp opens the device, the
 * context and the pool; each update places the listener, picks the voices that get a source, frees
 * the sources of the others and makes the rest follow their voices. Clips are converted once into
 * buffers cached by clip address. OpenAL refuses to delete a buffer a source still holds, so
 * sources are released before buffers go. When no device can be had, open returns null and the
 * game runs silent.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodecs.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

namespace gloam {
namespace {

constexpr int kMaxPoolSize = 256;
constexpr float kMinReferenceDistance = 0.01f;  // a reference distance of 0 silences a source past it
constexpr float kMaxUploadSeconds = 600.0f;     // longer clips are refused rather than filling memory
constexpr uint64_t kConnectionCheckEvery = 60;  // updates between checks that the device is still there

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The world is left-handed (x right, y up, z forward); OpenAL's space is right-handed, so z
// is mirrored on the way in.
Vec3 toAl(Vec3 v) { return {v.x, v.y, -v.z}; }

// Reading the error also clears it, so this can be asked once per failure, and before the device
// is closed.
const char* alcErrorText(ALCdevice* device) {
    switch (alcGetError(device)) {
        case ALC_NO_ERROR: return "no error given";
        case ALC_INVALID_DEVICE: return "invalid device";
        case ALC_INVALID_CONTEXT: return "invalid context";
        case ALC_INVALID_ENUM: return "invalid enum";
        case ALC_INVALID_VALUE: return "invalid value";
        case ALC_OUT_OF_MEMORY: return "out of memory";
    }
    return "unknown error";
}

// What can be seen from here of the ways OpenAL could play: a playback device of the
// kernel's sound system, an old-style /dev/dsp, or a sound server's socket.
struct SoundRoutes {
    bool card = false;
    bool server = false;
    bool driversChosen = false;  // ALSOFT_DRIVERS picks the backends (a null or file output)
};

// Looks only at files and environment variables and opens no device. A folder that is missing or
// unreadable sets ec, which ends its loop and counts as nothing found.
SoundRoutes soundRoutes() {
    namespace fs = std::filesystem;
    SoundRoutes r;
    std::error_code ec;
    for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
        // For example pcmC0D0p can play, while pcmC0D0c is for recording and does not count.
        const std::string name = it->path().filename().string();
        // Playback devices are named pcmC<card>D<device>p.
        if (name.rfind("pcm", 0) == 0 && !name.empty() && name.back() == 'p') r.card = true;
    }
    r.card = r.card || fs::exists("/dev/dsp", ec);
    // A server named here counts as present without being contacted.
    const char* pulse = std::getenv("PULSE_SERVER");
    r.server = pulse && *pulse;
    if (const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR"); runtimeDir && *runtimeDir) {
        const fs::path dir(runtimeDir);
        r.server = r.server || fs::exists(dir / "pulse" / "native", ec) || fs::exists(dir / "pipewire-0", ec);
    }
    for (fs::directory_iterator it("/dev/shm", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("jack", 0) == 0) r.server = true;
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    r.driversChosen = drivers && *drivers;
    return r;
}

// Why the default device did not open, in the player's terms: OpenAL itself reports "out of
// memory" for any failed open.
std::string whyNoDefaultDevice(const SoundRoutes& r) {
    // Asked first, because a chosen driver makes the card and server findings beside the point.
    // driversChosen also guarantees that the variable is set, so getenv does not give null here.
    if (r.driversChosen) return fmt::format("none of the outputs ALSOFT_DRIVERS={} names could start", std::getenv("ALSOFT_DRIVERS"));
    if (!r.card && !r.server) return "there is no sound card (no playback device under /dev/snd) and no sound server running";
    if (!r.server) return "the sound card is busy or not accessible to this user, and no sound server is running";
    // Reached whenever a server was found, with or without a card.
    return "the sound server refused the connection";
}

// The playback devices OpenAL names, comma-separated.
std::string deviceList() {
    // The null device asks the library itself, so the list can be had when no device opened. The
    // extension gives the fuller list where it exists.
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    std::string out;
    // The names lie one after another, each ended by a zero, with an empty name at the end: "A",
    // "B", "" gives "A, B".
    for (const ALCchar* p = list; p && *p; p += std::char_traits<char>::length(p) + 1) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out.empty() ? std::string("none") : out;
}

// The gain the inverse-clamped distance law gives at `distance`, as OpenAL computes it with
// a rolloff factor of 1.
float distanceGain(float distance, float minDistance, float maxDistance) {
    // With a minimum of 2 and a maximum of 10, distance 1 gives 1, distance 5 gives 0.4, and
    // distance 50 is held at 10 and gives 0.2, so a far voice never fades to nothing. The floor on
    // the reference keeps the division defined.
    const float ref = std::max(minDistance, kMinReferenceDistance);
    const float far = std::max(maxDistance, ref);
    const float d = std::clamp(distance, ref, far);
    return ref / d;
}

// A synthesised clip passes by its flag alone, without its samples being asked for.
bool hasSamples(const SoundClip& clip) { return clip.isSynthesised() || !clip.samples().empty(); }

}  // namespace

// Estimates how loud a voice is so that selectHeard can rank it. The listener's volume is left out
// because it scales all voices alike. A paused voice counts as silent and so is among the first to
// lose its source.
float voiceLoudness(const Voice& v, Vec3 listener) {
    if (v.paused || !v.clip || !std::isfinite(v.volume)) return 0.0f;
    float gain = std::clamp(v.volume, 0.0f, 1.0f);
    // Matches follow: any blend above 0 is placed fully in space, and a position that is not
    // finite is heard at the listener, hence without distance loss.
    if (v.spatialBlend > 0 && finite(v.position))
        gain *= distanceGain(glm::length(v.position - listener), v.minDistance, v.maxDistance);
    // A NaN would break the ordering that selectHeard's comparison relies on.
    return std::isfinite(gain) ? gain : 0.0f;
}

namespace {

// Carried through the recursion of searchPose, so one walk over the scene finds both the camera
// and the player to fall back on.
struct PoseSearch {
    const Camera* camera = nullptr;
    float cameraDepth = -std::numeric_limits<float>::infinity();
    const SceneObject* player = nullptr;
};

void searchPose(const Transform& t, PoseSearch& found) {
    const SceneObject& o = t.sceneObject();
    // Returning here skips the children too, so nothing below an inactive or dying object can be
    // the listener.
    if (!o.activeInHierarchy() || o.isPendingDestroy()) return;
    // The first match in hierarchy order stays, unlike the camera, where a later one can replace
    // it.
    if (!found.player && o.compareTag("Player")) found.player = &o;
    for (const auto& c : o.components()) {
        if (!c->enabled() || !c->isAwake() || !Camera::staticType().isBaseOf(c->type())) continue;
        const auto& camera = static_cast<const Camera&>(*c);
        // A depth that is not finite ranks lowest, so such a camera is still used when there is no
        // other.
        const float depth = std::isfinite(camera.depth) ? camera.depth : -std::numeric_limits<float>::max();
        // Equal depths: the later camera in the hierarchy draws over the earlier one.
        if (!found.camera || depth >= found.cameraDepth) {
            // With cameras at depths 0, 5 and 5, in that order, the third one is kept.
            found.camera = &camera;
            found.cameraDepth = depth;
        }
    }
    for (const Transform* child : t.children()) searchPose(*child, found);
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(const AudioOutputOptions& options) {
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    if (!out->setUp(options)) return nullptr;
    return out;
}

// Failing paths close what they opened and leave device and context null, since the destructor
// does nothing without a context.
bool AudioOutput::setUp(const AudioOutputOptions& options) {
    const std::string named = options.loopback        ? std::string("a loopback sound device")
                              : options.device.empty() ? std::string("the default sound device")
                                                       : "sound device '" + options.device + "'";

    if (options.loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            log::warn("audio", "{} cannot be opened: OpenAL has no ALC_SOFT_loopback; the game runs silent", named);
            return false;
        }
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        m_renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        int rate = options.loopbackRate;
        if (rate < 8000 || rate > 192000) {
            log::warn("audio", "loopback rate {} is not 8000..192000; it mixes at 44100", rate);
            rate = 44100;
        }
        m_device = openLoopback ? openLoopback(nullptr) : nullptr;
        // The order of the tests matters: the function pointers and the device are known to be
        // there before formatSupported is called with them.
        if (!m_device || !formatSupported || !m_renderSamples ||
            !formatSupported(m_device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            log::warn("audio", "{} cannot be opened (stereo float at {} Hz); the game runs silent", named, rate);
            if (m_device) alcCloseDevice(m_device);
            m_device = nullptr;
            return false;
        }
        // No HRTF: a plain stereo pan, which is what the loopback's listeners measure.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        // The attributes are pairs ended by a 0. Stereo float has to match what render fills,
        // which is two floats per frame.
        m_context = alcCreateContext(m_device, attributes);
        m_loopback = true;
        m_deviceName = "loopback";
    } else {
        const SoundRoutes routes = soundRoutes();
        // Only the default device is given up without trying; a device named in the options, or
        // drivers chosen by the environment, are always tried.
        if (options.device.empty() && !routes.driversChosen && !routes.card && !routes.server) {
            // Nothing could play: not even trying keeps the sound libraries' own complaints
            // off the terminal, and the one line below says why.
            log::warn("audio", "no sound: {}; the game runs silent", whyNoDefaultDevice(routes));
            return false;
        }
        // A null name asks OpenAL for its default device.
        m_device = alcOpenDevice(options.device.empty() ? nullptr : options.device.c_str());
        if (!m_device) {
            alcGetError(nullptr);
            if (options.device.empty())
                log::warn("audio", "no sound: the default sound device cannot be opened: {}; the game runs silent",
                          whyNoDefaultDevice(routes));
            else
                log::warn("audio", "no sound: {} cannot be opened (it may not exist; OpenAL lists: {}); the game runs silent",
                          named, deviceList());
            return false;
        }
        m_context = alcCreateContext(m_device, nullptr);
        const ALCchar* name = nullptr;
        if (alcIsExtensionPresent(m_device, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(m_device, ALC_ALL_DEVICES_SPECIFIER);
        if (!name) name = alcGetString(m_device, ALC_DEVICE_SPECIFIER);
        m_deviceName = name ? name : "";
    }
    if (!m_context) {
        // The error is read from the device, so the message has to come before the device is
        // closed.
        log::warn("audio", "{} opened but refused a context ({}); the game runs silent", named, alcErrorText(m_device));
        alcCloseDevice(m_device);
        m_device = nullptr;
        return false;
    }
    // The al calls below act on whichever context is current, so this has to come first.
    makeCurrent();
    ALCint rate = 0;
    // The device may mix at another rate than the one asked for, so the actual one is read back.
    alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
    m_sampleRate = rate;

    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        m_deferUpdates = reinterpret_cast<void*>(alGetProcAddress("alDeferUpdatesSOFT"));
        m_processUpdates = reinterpret_cast<void*>(alGetProcAddress("alProcessUpdatesSOFT"));
        // Both or neither: deferring without a way to process would leave the changes waiting.
        if (!m_deferUpdates || !m_processUpdates) m_deferUpdates = m_processUpdates = nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);  // voices carry no velocities

    int wanted = options.maxSources;
    // A size out of range becomes 32, not the nearest limit: 1000 gives 32 and not 256.
    if (wanted < 1 || wanted > kMaxPoolSize) {
        log::warn("audio", "a pool of {} sources is not 1..{}; it has 32", wanted, kMaxPoolSize);
        wanted = 32;
    }
    m_slots.reserve(static_cast<size_t>(wanted));
    // Clears an older error, so the first check in the loop speaks only of the source just made.
    alGetError();
    // Sources are made one at a time so that running out keeps those already had: asking for 64
    // where the device gives 40 leaves a pool of 40 and a warning below.
    for (int i = 0; i < wanted; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        Slot slot;
        slot.source = source;
        m_slots.push_back(slot);
    }
    if (m_slots.empty()) {
        log::warn("audio", "{} gave no sources; the game runs silent", named);
        // A context must not be current when it is destroyed, and it must be gone before its
        // device is closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return false;
    }
    if (m_slots.size() < static_cast<size_t>(wanted))
        log::warn("audio", "{} gave {} of {} sources; at most {} voices are heard", named, m_slots.size(), wanted,
                  m_slots.size());

    // Room made ahead so that frames seldom allocate; these are not limits.
    m_buffers.reserve(256);
    m_heard.reserve(256);
    m_loudness.reserve(256);
    m_slotOfHeard.reserve(256);
    log::info("audio", "sound on '{}' at {} Hz with {} sources", m_deviceName, m_sampleRate, m_slots.size());
    return true;
}

AudioOutput::~AudioOutput() {
    if (!m_context) return;
    makeCurrent();
    // Sources go before the buffers they may hold, and the context and the device go last.
    for (Slot& slot : m_slots) {
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0);
        alDeleteSources(1, &slot.source);
    }
    for (const CachedBuffer& b : m_buffers)
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

// The current context is shared by the whole process, so another output may have set its own since
// the last call.
void AudioOutput::makeCurrent() {
    if (alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
}

// One frame of sound. The order counts: device check, change of runtime, upload of a new scene's
// clips, listener, then the voices. Once the device is lost it returns at once from then on.
void AudioOutput::update(Runtime& runtime) {
    if (m_disconnected) return;
    makeCurrent();
    if (++m_updates % kConnectionCheckEvery == 0) {
        checkConnected();
        if (m_disconnected) return;
    }
    // The cached clip pointers belong to the previous runtime, and its addresses may be used
    // again, so sources and buffers are all given up. Clearing m_scene makes the new scene's clips
    // upload below.
    if (m_runtime != &runtime) {
        releaseAll();
        dropBuffers();
        m_runtime = &runtime;
        m_scene = nullptr;
    }

    Scene* scene = runtime.scene();
    // Upload the clips of a scene that just came in, before any of its voices needs one.
    if (scene && scene != m_scene) prewarm(*scene);
    m_scene = scene;

    const auto defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(m_deferUpdates);
    // Changes from here to the process call are applied together, so the mixer does not hear a
    // listener already moved with voices that are not.
    if (defer) defer();

    ListenerPose listener = listenerPose(scene);
    if (!finite(listener.position) || !finite(listener.forward) || !finite(listener.up)) {
        if (m_badPoses++ % 600 == 0)
            log::warn("audio", "the listener's pose is not finite; it hears from the origin this frame");
        listener = ListenerPose{};
    }
    // OpenAL takes the orientation as six numbers, the forward direction and then up, both
    // mirrored like the positions.
    const Vec3 at = toAl(listener.forward);
    const Vec3 up = toAl(listener.up);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    const Vec3 position = toAl(listener.position);
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(runtime.listenerVolume(), 0.0f, 1.0f));

    const AudioWorld* world = scene ? AudioWorld::of(*scene) : nullptr;
    if (!world) {
        releaseAll();
    } else {
        const std::vector<Voice>& voices = world->voices();
        selectHeard(voices, listener);

        // The voices are handled in three passes: match them to the sources they already have,
        // free what was not matched, then give free sources to the newcomers. Merging the passes
        // could leave a new voice without a source in the frame another one ends.
        for (Slot& slot : m_slots) slot.seen = false;
        for (size_t k = 0; k < m_heard.size(); ++k) {
            const Voice& voice = voices[m_heard[k]];
            // m_slotOfHeard runs parallel to m_heard; -1 marks a voice that has no source yet.
            m_slotOfHeard[k] = -1;
            for (size_t s = 0; s < m_slots.size(); ++s)
                if (m_slots[s].voiceId == voice.id) {
                    m_slots[s].seen = true;
                    m_slotOfHeard[k] = static_cast<int>(s);
                    break;
                }
        }
        // Free the sources of voices that ended or lost their place first, so new voices can
        // take them in the same frame.
        for (Slot& slot : m_slots)
            if (slot.voiceId && !slot.seen) release(slot);
        // Moves only forward. A slot whose clip got no buffer keeps voice id 0, so the next new
        // voice tries the same slot.
        size_t nextFree = 0;
        for (size_t k = 0; k < m_heard.size(); ++k) {
            const Voice& voice = voices[m_heard[k]];
            if (m_slotOfHeard[k] >= 0) {
                follow(m_slots[static_cast<size_t>(m_slotOfHeard[k])], voice, listener, false);
                continue;
            }
            while (nextFree < m_slots.size() && m_slots[nextFree].voiceId) ++nextFree;
            if (nextFree == m_slots.size()) break;
            follow(m_slots[nextFree], voice, listener, true);
        }
    }

    const auto process = reinterpret_cast<LPALPROCESSUPDATESSOFT>(m_processUpdates);
    // Ends the deferral begun above and lets the whole frame's changes take effect.
    if (process) process();
    checkErrors("following the voices");
}

// Fills m_heard with indices into voices, at most one per source. The indices hold for this frame
// only, since the list of voices may change before the next one. Voices whose clip has no samples
// do not compete.
void AudioOutput::selectHeard(const std::vector<Voice>& voices, const ListenerPose& listener) {
    m_heard.clear();
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].clip && hasSamples(*voices[i].clip)) m_heard.push_back(static_cast<uint32_t>(i));
    // Sized to the final count already here, because the return below skips the ranking when there
    // are sources for all.
    m_slotOfHeard.resize(std::min(m_heard.size(), m_slots.size()));
    if (m_heard.size() <= m_slots.size()) return;

    // Indexed by the voice's place in voices, not by its place in m_heard, so the comparison can
    // look it up while m_heard is being reordered.
    m_loudness.resize(voices.size());
    for (uint32_t i : m_heard) m_loudness[i] = voiceLoudness(voices[i], listener.position);
    // The loudest keep their sources; among equals the older voice (lower id) does.
    const auto louder = [&](uint32_t a, uint32_t b) {
        if (m_loudness[a] != m_loudness[b]) return m_loudness[a] > m_loudness[b];
        return voices[a].id < voices[b].id;
    };
    // Splits without fully sorting: of 40 voices on 32 sources the 32 loudest come first, in no
    // particular order, and the resize drops the other 8.
    std::nth_element(m_heard.begin(), m_heard.begin() + static_cast<std::ptrdiff_t>(m_slots.size()), m_heard.end(), louder);
    m_heard.resize(m_slots.size());
}

// Brings one source in line with its voice. fresh means the slot was free until now and has to
// take a buffer and start; otherwise only the changing properties are set and a pause is followed.
void AudioOutput::follow(Slot& slot, const Voice& voice, const ListenerPose& listener, bool fresh) {
    const ALuint source = slot.source;
    if (!fresh && slot.clip != voice.clip) {
        // The same voice with another clip: start the new clip where the voice is.
        release(slot);
        fresh = true;
    }
    if (fresh) {
        const ALuint buffer = bufferFor(*voice.clip);
        // The slot keeps voice id 0 and so stays free for another voice.
        if (!buffer) return;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        // Set only after a buffer was found, since a nonzero id is what marks a slot as taken.
        slot.voiceId = voice.id;
        slot.clip = voice.clip;
        slot.started = false;
        slot.paused = false;
        slot.warned = false;
    }

    // Any blend above 0 places the sound fully in the world; there is no partial mix.
    if (voice.spatialBlend > 0) {
        Vec3 p = voice.position;
        if (!finite(p)) {
            if (!slot.warned)
                log::warn("audio", "sound '{}' is at a position that is not finite; it is heard at the listener",
                          voice.clip->name());
            slot.warned = true;
            // The listener's position is still in world space here, so it is mirrored below like
            // any other.
            p = listener.position;
        }
        // The reference is at least 0.01 and the far distance at least the reference, so a voice
        // with both at 0 gets 0.01 for both.
        const float ref = std::max(std::isfinite(voice.minDistance) ? voice.minDistance : 1.0f, kMinReferenceDistance);
        const float far = std::max(std::isfinite(voice.maxDistance) ? voice.maxDistance : ref, ref);
        p = toAl(p);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.x, p.y, p.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, ref);
        alSourcef(source, AL_MAX_DISTANCE, far);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Placed on the listener itself with no rolloff, so neither direction nor distance changes
        // it.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // A volume that is not finite becomes silence, while a pitch that is not finite plays at
    // normal speed.
    alSourcef(source, AL_GAIN, std::isfinite(voice.volume) ? std::clamp(voice.volume, 0.0f, 1.0f) : 0.0f);
    alSourcef(source, AL_PITCH, std::isfinite(voice.pitch) ? std::clamp(voice.pitch, 0.0f, 3.0f) : 1.0f);
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);

    if (!slot.started) {
        // A voice that is paused before it ever played keeps its source, and the start is tried
        // again on the next update.
        if (voice.paused) return;
        // Start where the voice is in its clip: it may have sounded unheard before now.
        const size_t count = voice.clip->samples().size();
        // A voice at 2.5 seconds of a 44100 Hz clip starts at sample 110250.
        double offset = std::isfinite(voice.time) && voice.time > 0 ? voice.time * voice.clip->sampleRate() : 0.0;
        // If that clip has only 100000 samples, a looping voice wraps round to sample 10250 and
        // any other starts at 0.
        if (count > 0 && offset >= static_cast<double>(count)) offset = voice.loop ? std::fmod(offset, static_cast<double>(count)) : 0.0;
        if (offset >= 1.0) alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
        alSourcePlay(source);
        slot.started = true;
        slot.paused = false;
    } else if (voice.paused != slot.paused) {
        // Done only when the pause changes, because playing a source that already plays would
        // start it again from the beginning.
        if (voice.paused) alSourcePause(source);
        else alSourcePlay(source);
        slot.paused = voice.paused;
    }
}

// Frees the slot but keeps its source in the pool. The source is stopped first, since a playing
// one does not let its buffer be changed, and taking the buffer off lets that buffer be deleted
// later.
void AudioOutput::release(Slot& slot) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    slot.voiceId = 0;
    slot.clip = nullptr;
    slot.started = false;
    slot.paused = false;
}

void AudioOutput::releaseAll() {
    for (Slot& slot : m_slots)
        if (slot.voiceId) release(slot);
}

// No source may hold one of these buffers any more, so releaseAll has to run first, as it does in
// update.
void AudioOutput::dropBuffers() {
    for (const CachedBuffer& b : m_buffers)
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
    m_buffers.clear();
}

// Mixes the next stretch of sound into the caller's memory. Time on a loopback device advances
// only by what is rendered here; an empty span succeeds and mixes nothing.
bool AudioOutput::render(std::span<float> interleavedStereo) {
    if (!m_loopback) {
        log::warn("audio", "render() mixes only on a loopback output; '{}' plays by itself", m_deviceName);
        return false;
    }
    if (interleavedStereo.size() % 2 != 0) {
        log::warn("audio", "render() into {} floats refused: a stereo mix needs an even count", interleavedStereo.size());
        return false;
    }
    const auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_renderSamples);
    size_t frames = interleavedStereo.size() / 2;
    float* out = interleavedStereo.data();
    // alcRenderSamplesSOFT counts frames in an ALCsizei.
    constexpr size_t kChunk = 1u << 20;
    while (frames > 0) {
        // Asking for 2500000 frames takes three calls: two of 1048576 and one of 402848.
        const size_t n = std::min(frames, kChunk);
        renderSamples(m_device, out, static_cast<ALCsizei>(n));
        // The pointer moves by floats and the count by frames, and a stereo frame is two floats.
        out += n * 2;
        frames -= n;
    }
    return true;
}

size_t AudioOutput::heardCount() const {
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.voiceId != 0; }));
}

// Id 0 marks a free slot, so asking for it has to fail even though free slots carry it.
bool AudioOutput::hears(uint64_t voiceId) const {
    return voiceId != 0 &&
           std::any_of(m_slots.begin(), m_slots.end(), [voiceId](const Slot& s) { return s.voiceId == voiceId; });
}

// Entries without a buffer belong to clips that could not be uploaded, and they are not counted.
size_t AudioOutput::bufferCount() const {
    return static_cast<size_t>(std::count_if(m_buffers.begin(), m_buffers.end(), [](const CachedBuffer& b) { return b.buffer != 0; }));
}

// Uses the same test as bufferFor, so an entry left by another clip at this address does not
// count.
bool AudioOutput::hasBuffer(const SoundClip& clip) const {
    return std::any_of(m_buffers.begin(), m_buffers.end(), [&](const CachedBuffer& b) {
        return b.clip == &clip && b.buffer != 0 && b.length == clip.length() && b.sampleRate == clip.sampleRate();
    });
}

ListenerPose AudioOutput::listenerPose(const Scene* scene) {
    ListenerPose pose;
    if (!scene) return pose;
    PoseSearch found;
    for (const Transform* root : scene->roots()) searchPose(*root, found);
    // The chosen camera hears, else the tagged player, else the default pose. The result is in
    // world space; update mirrors it for OpenAL.
    const Transform* t = found.camera ? &found.camera->transform() : found.player ? &found.player->transform() : nullptr;
    if (!t) return pose;
    pose.position = t->position();
    pose.forward = t->forward();
    pose.up = t->up();
    return pose;
}

// Converting and uploading here, as the scene comes in, spares the first play of a clip that work
// in the middle of a game.
void AudioOutput::prewarm(const Scene& scene) {
    for (const auto& object : scene.objects()) warmComponentsOf(*object);
}

// Finds clips through the components' field tables. A codec's address identifies the field's type,
// and that match is what makes the casts below valid. Clips held in other ways are uploaded by
// follow when they first sound.
void AudioOutput::warmComponentsOf(const SceneObject& object) {
    const ValueCodec* clipCodec = &codecOf<SoundClip*>();
    const ValueCodec* clipListCodec = &codecOf<std::vector<SoundClip*>>();
    for (const auto& c : object.components()) {
        // The field addresses are reckoned from the Component base, so the pointer is brought to
        // that type before void loses it.
        void* owner = static_cast<Component*>(c.get());
        for (const FieldInfo& f : c->type().fields()) {
            if (f.codec == clipCodec) {
                if (const SoundClip* clip = *static_cast<SoundClip**>(f.address(owner))) bufferFor(*clip);
            } else if (f.codec == clipListCodec) {
                for (const SoundClip* clip : *static_cast<std::vector<SoundClip*>*>(f.address(owner)))
                    if (clip) bufferFor(*clip);
            }
        }
    }
}

// The pointer is good only until m_buffers grows, as it does when bufferFor adds a clip.
AudioOutput::CachedBuffer* AudioOutput::cached(const SoundClip& clip) {
    for (CachedBuffer& b : m_buffers)
        if (b.clip == &clip) return &b;
    return nullptr;
}

// Gives the buffer for a clip, uploading it the first time, or 0 when it cannot be played. A
// failure is remembered as well: the entry keeps buffer 0, so the next call returns 0 at once
// without trying or warning again.
unsigned AudioOutput::bufferFor(const SoundClip& clip) {
    CachedBuffer* entry = cached(clip);
    // The address alone is not enough, since a new clip can be created where a freed one was;
    // length and rate must agree too.
    if (entry && entry->length == clip.length() && entry->sampleRate == clip.sampleRate()) return entry->buffer;
    if (!entry) {
        m_buffers.push_back({&clip, 0, 0, 0});
        entry = &m_buffers.back();
    } else if (entry->buffer) {
        // Another clip now lives where a freed one did: its old buffer is no use.
        for (Slot& slot : m_slots)
            if (slot.clip == &clip) release(slot);
        alDeleteBuffers(1, &entry->buffer);
        entry->buffer = 0;
    }
    // Noted before the upload is tried, so that the later failures leave an entry the check above
    // recognises.
    entry->length = clip.length();
    entry->sampleRate = clip.sampleRate();

    const std::vector<float>& samples = clip.samples();
    if (samples.empty()) return 0;
    if (static_cast<double>(samples.size()) > kMaxUploadSeconds * clip.sampleRate()) {
        log::warn("audio", "sound clip '{}' is {:.0f} seconds long, more than the {:.0f} the output takes; it stays silent",
                  clip.name(), clip.length(), kMaxUploadSeconds);
        return 0;
    }
    m_upload.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Samples outside -1..1 are cut and broken ones become silence, so the conversion cannot
        // overflow 16 bits: 0.5 becomes 16384, 1 becomes 32767 and -1 becomes -32767.
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        m_upload[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        log::warn("audio", "no buffer for sound clip '{}': the device has no room; it stays silent", clip.name());
        return 0;
    }
    // Mono, because OpenAL places only mono buffers in space. The data is copied by the call, so
    // m_upload can be used again for the next clip.
    alBufferData(buffer, AL_FORMAT_MONO16, m_upload.data(), static_cast<ALsizei>(m_upload.size() * sizeof(int16_t)),
                 clip.sampleRate());
    if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
        log::warn("audio", "sound clip '{}' could not be uploaded ({}); it stays silent", clip.name(), alGetString(e));
        // entry->buffer is still 0 at this point, so no one is left holding the deleted name.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    entry->buffer = buffer;
    return buffer;
}

void AudioOutput::checkErrors(const char* what) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return;
    // Said the first time and then every 600th, not on every frame.
    if (m_errors++ % 600 == 0) log::warn("audio", "OpenAL reported '{}' while {} ({} so far)", alGetString(e), what, m_errors);
}

// Without the extension there is no way to ask, so the device is taken to be there; a loopback has
// no hardware to lose.
void AudioOutput::checkConnected() {
    if (m_loopback || !alcIsExtensionPresent(m_device, "ALC_EXT_disconnect")) return;
    ALCint connected = 1;
    alcGetIntegerv(m_device, ALC_CONNECTED, 1, &connected);
    if (connected) return;
    log::warn("audio", "sound device '{}' was disconnected; the game goes on silent", m_deviceName);
    // Stops the work of later updates; the sources and buffers stay until the destructor frees
    // them.
    m_disconnected = true;
}

}  // namespace gloam
