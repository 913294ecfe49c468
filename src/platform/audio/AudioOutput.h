#pragma once
// Sound output through OpenAL Soft: once a frame it mirrors the playing scene's voices
// (AudioWorld::voices) onto a fixed pool of OpenAL sources, and moves the listener with the
// view. Each SoundClip is uploaded once as 16-bit mono and its buffer kept; the clips a
// scene refers to are uploaded when the scene comes in, so play never waits for one.
//
// The listener sits on the enabled camera of the highest depth whose object is active (the
// one drawn last); without one, on the scene's first active "Player"-tagged object; else at
// the origin. Voices with spatialBlend > 0 are placed in the world and fade with the
// inverse-clamped distance law between their minDistance and maxDistance; the others sound
// at the listener, undimmed and unpanned. The listener's gain is Runtime::listenerVolume().
//
// When more voices sound than the pool has sources, the quietest at the listener (paused
// ones count as silent) go unheard until they are loud enough again; a voice that gains a
// source late starts at its own time into the clip.
//
// A loopback output has no device: render() mixes on demand into memory, as fast as the
// CPU allows, which is how tests hear panning and gain. An output serves one run time;
// handing update() another drops every sound and buffer it holds.

#include "platform/core/Types.h"

#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>


namespace gloam {

class Runtime;
class Scene;
class SceneObject;
class SoundClip;
struct Voice;

struct AudioOutputOptions {
    std::string device;       // a device name as OpenAL lists it; empty = the system's default
    int maxSources = 32;      // voices heard at once, 1..256
    bool loopback = false;    // no device: mix on demand with render()
    int loopbackRate = 44100; // frames per second of a loopback output, 8000..192000
};

// Where the listener is and which way it faces (world space: x right, y up, z forward).
struct ListenerPose {
    Vec3 position{0.0f};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
};

// How loud a voice reaches a listener at this place, 0..1, as the output mixes it (the
// listener volume aside): its volume, less by the distance law as far as it is positional.
float voiceLoudness(const Voice& voice, Vec3 listener);

class AudioOutput {
public:
    // Opens the device and a context on it. nullptr, after one log line, when no device can
    // be opened: the game then runs silent.
    static std::unique_ptr<AudioOutput> open(const AudioOutputOptions& options);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Once a frame, after the frame: follows the voices of the run time's scene.
    void update(Runtime& runtime);

    // Loopback only: mixes the next frames into `interleavedStereo` (left, right, ...;
    // its size must be even). False, with a log line, on an output with a device.
    bool render(std::span<float> interleavedStereo);

    bool isLoopback() const { return m_loopback; }
    int sampleRate() const { return m_sampleRate; }
    const std::string& deviceName() const { return m_deviceName; }
    // Sources in the pool (fewer than asked when the device has fewer).
    size_t sourceCount() const { return m_slots.size(); }
    // Voices that hold a source now.
    size_t heardCount() const;
    bool hears(uint64_t voiceId) const;
    // Clips uploaded to the device.
    size_t bufferCount() const;
    // Whether this clip's samples are on the device.
    bool hasBuffer(const SoundClip& clip) const;

    // The listener's pose for a scene (nullptr: the origin), as update() places it.
    static ListenerPose listenerPose(const Scene* scene);

private:
    struct Slot {
        unsigned source = 0;
        uint64_t voiceId = 0;  // 0: free
        const SoundClip* clip = nullptr;
        bool started = false;  // played at least once since it got this voice
        bool paused = false;
        bool seen = false;     // matched a heard voice this frame
        bool warned = false;   // said once that this voice's values are unusable
    };
    struct CachedBuffer {
        const SoundClip* clip = nullptr;
        unsigned buffer = 0;   // 0: the clip has no samples to upload
        float length = 0;      // checked on lookup, so a clip freed and another made at the
        int sampleRate = 0;    // same address is not taken for it
    };

    AudioOutput() = default;
    bool setUp(const AudioOutputOptions& options);
    void makeCurrent();

    void selectHeard(const std::vector<Voice>& voices, const ListenerPose& listener);
    void follow(Slot& slot, const Voice& voice, const ListenerPose& listener, bool fresh);
    void release(Slot& slot);
    void releaseAll();
    void dropBuffers();

    void prewarm(const Scene& scene);
    void warmComponentsOf(const SceneObject& object);
    unsigned bufferFor(const SoundClip& clip);
    CachedBuffer* cached(const SoundClip& clip);
    void checkErrors(const char* what);
    void checkConnected();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    int m_sampleRate = 0;
    std::string m_deviceName;
    void* m_renderSamples = nullptr;  // alcRenderSamplesSOFT of a loopback device
    void* m_deferUpdates = nullptr;   // alDeferUpdatesSOFT, when the context has it
    void* m_processUpdates = nullptr; // alProcessUpdatesSOFT

    std::vector<Slot> m_slots;
    std::vector<CachedBuffer> m_buffers;
    std::vector<int16_t> m_upload;    // conversion scratch, reused by every upload

    // Per-frame scratch, sized once.
    std::vector<uint32_t> m_heard;     // indices into the voice list of the voices heard
    std::vector<float> m_loudness;     // by voice index
    std::vector<int> m_slotOfHeard;    // by position in m_heard: the slot following it, or -1

    const Runtime* m_runtime = nullptr;
    const Scene* m_scene = nullptr;   // the scene whose clips were last uploaded
    uint64_t m_updates = 0;
    uint64_t m_errors = 0;
    uint64_t m_badPoses = 0;
    bool m_disconnected = false;
};

}  // namespace gloam
