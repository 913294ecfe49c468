#pragma once
// The sound of one scene: it advances the emitters and the one-shots on real time after the
// frame's updates, and lists what is sounding as voices for the audio output. Every scene
// gets one. The output plays each voice by its id: a new id is a new sound, an id that is
// gone has stopped. Volumes here are the sounds' own; the output applies the listener
// volume (Runtime::listenerVolume) on top.

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <vector>

namespace gloam {

class SoundClip;
class SoundEmitter;

enum class VoiceKind : uint8_t {
    Emitter,         // an emitter's clip
    EmitterOneShot,  // a one-shot over an emitter; it follows the emitter
    PointOneShot,    // a one-shot left at a point in the world
};

struct Voice {
    uint64_t id = 0;
    VoiceKind kind = VoiceKind::Emitter;
    Handle emitter;                  // empty for a point one-shot
    const SoundClip* clip = nullptr;
    Vec3 position{0.0f};
    float volume = 1.0f;             // 0..1
    float pitch = 1.0f;
    bool loop = false;
    double time = 0;                 // seconds into the clip
    bool paused = false;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

class AudioWorld : public SceneService {
public:
    static constexpr size_t kMaxOneShots = 64;

    explicit AudioWorld(Scene& scene);
    // The scene's audio world, or nullptr for a scene built without services.
    static AudioWorld* of(const Scene& scene);

    void afterUpdate() override;

    // What sounds now, as of the end of the last frame's audio step (and any play since).
    const std::vector<Voice>& voices() const { return m_voices; }
    float listenerVolume() const;

    // One-shots. A full pool cuts its oldest one-shot (with a log line now and then). Return
    // the voice id.
    uint64_t playAtPoint(const SoundClip& clip, Vec3 position, float volume);
    uint64_t playOver(SoundEmitter& emitter, const SoundClip& clip, float volumeScale);
    void stopOneShotsOf(const SoundEmitter& emitter);
    size_t oneShotCount() const { return m_oneShots.size(); }
    size_t oneShotCountOf(const SoundEmitter& emitter) const;

    // Emitters register while they are enabled.
    void addEmitter(SoundEmitter& emitter);
    void removeEmitter(SoundEmitter& emitter);

    static uint64_t nextVoiceId();

private:
    struct OneShot {
        uint64_t id;
        const SoundClip* clip;
        Handle emitter;      // empty: at `position`
        Vec3 position;
        float volume;        // the volume at a point, or the scale over the emitter's volume
        double time;
    };
    uint64_t addOneShot(const OneShot& shot);
    void collectVoices();

    Scene* m_scene;
    std::vector<Handle> m_emitters;
    std::vector<OneShot> m_oneShots;
    std::vector<Voice> m_voices;
    uint64_t m_cuts = 0;
};

// A one-shot at a world position, heard fully positional (volume 0..1). A missing clip or a
// position that is not finite is refused with a log line.
void playClipAtPoint(Scene& scene, const SoundClip* clip, Vec3 position, float volume = 1.0f);

}  // namespace gloam
