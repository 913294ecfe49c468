/*
 * Keeps the time of a scene's sounds and turns them into one flat list of voices for an output to
 * mirror; nothing here touches a sound device. Emitters are held as handles and own their playback
 * state, while one-shots live here by value, tied to an emitter or to a fixed point. afterUpdate()
 * advances both kinds, drops what has ended and then rebuilds the voice list, so a sound started
 * or stopped in between shows up there at the next rebuild.
 */
#include "platform/audio/AudioWorld.h"

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// The cast is unchecked, so only handles taken from a SoundEmitter may be passed. Callers test the
// result for null, as an emitter can be gone while its handle is still listed.
SoundEmitter* emitterOf(Handle h) { return static_cast<SoundEmitter*>(Object::resolve(h)); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The flag exists so that its initializer runs at program start and registers the factory that
// gives scenes their AudioWorld.
const bool g_registered = [] {
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<AudioWorld>(scene); });
    return true;
}();

}  // namespace

AudioWorld::AudioWorld(Scene& scene) : m_scene(&scene) {
    m_emitters.reserve(128);
    m_oneShots.reserve(kMaxOneShots);
    m_voices.reserve(128 + kMaxOneShots);
}

AudioWorld* AudioWorld::of(const Scene& scene) { return scene.service<AudioWorld>(); }

// Ids start at 1, because AudioOutput marks a free slot with 0. The counter is shared by all
// worlds, so voices of two scenes never carry the same id.
uint64_t AudioWorld::nextVoiceId() {
    static uint64_t next = 0;
    return ++next;
}

float AudioWorld::listenerVolume() const { return m_scene->runtime().listenerVolume(); }

// Adding an emitter twice has no effect; a second entry would advance it twice a frame and list
// its voice twice.
void AudioWorld::addEmitter(SoundEmitter& emitter) {
    if (std::find(m_emitters.begin(), m_emitters.end(), emitter.handle()) == m_emitters.end())
        m_emitters.push_back(emitter.handle());
}

void AudioWorld::removeEmitter(SoundEmitter& emitter) { std::erase(m_emitters, emitter.handle()); }

void AudioWorld::afterUpdate() {
    const float dt = m_scene->runtime().time().unscaledDeltaTime;
    for (size_t i = 0; i < m_emitters.size();) {
        SoundEmitter* e = emitterOf(m_emitters[i]);
        if (!e) {
            // The last handle fills the gap and i stays put, so the moved handle is looked at
            // next. Emitter order is not kept.
            m_emitters[i] = m_emitters.back();
            m_emitters.pop_back();
            continue;
        }
        e->advance(dt);
        ++i;
    }
    // One-shots keep their order (oldest first), so a full pool knows which to cut.
    size_t kept = 0;
    for (size_t i = 0; i < m_oneShots.size(); ++i) {
        OneShot& s = m_oneShots[i];
        float rate = 1.0f;
        if (s.emitter) {
            SoundEmitter* e = emitterOf(s.emitter);
            // Skipping without copying to kept drops the one-shot: it ends with its emitter, or
            // once that is inactive or disabled.
            if (!e || !e->isActiveAndEnabled()) continue;
            if (e->isPaused()) {
                // Kept with its time unchanged, so it resumes where it paused.
                m_oneShots[kept++] = s;
                continue;
            }
            rate = e->pitch();
        }
        // The emitter's current pitch scales the step: at pitch 1.5, a dt of 0.02 s moves 0.03 s
        // into the clip.
        s.time += static_cast<double>(dt) * rate;
        if (s.time >= s.clip->length()) continue;
        // kept never exceeds i, so compacting in place overwrites no entry still to be read.
        m_oneShots[kept++] = s;
    }
    m_oneShots.resize(kept);
    collectVoices();
}

void AudioWorld::collectVoices() {
    m_voices.clear();
    for (Handle h : m_emitters) {
        SoundEmitter* e = emitterOf(h);
        if (!e || !e->m_playing || !e->m_clip) continue;
        Voice v;
        v.id = e->m_voiceId;
        v.kind = VoiceKind::Emitter;
        v.emitter = h;
        v.clip = e->m_clip;
        v.position = e->transform().position();
        v.volume = e->m_volume;
        v.pitch = e->m_pitch;
        v.loop = e->loop;
        v.time = e->m_time;
        v.paused = e->m_paused;
        v.spatialBlend = e->spatialBlend;
        v.minDistance = e->minDistance;
        v.maxDistance = e->maxDistance;
        m_voices.push_back(v);
    }
    for (const OneShot& s : m_oneShots) {
        Voice v;
        v.id = s.id;
        v.clip = s.clip;
        v.time = s.time;
        if (SoundEmitter* e = s.emitter ? emitterOf(s.emitter) : nullptr) {
            v.kind = VoiceKind::EmitterOneShot;
            v.emitter = s.emitter;
            v.position = e->transform().position();
            // Read anew at each rebuild, so a sounding one-shot follows its emitter's volume: 0.5
            // with a scale of 0.8 gives 0.4.
            v.volume = e->m_volume * s.volume;
            v.pitch = e->m_pitch;
            v.paused = e->m_paused;
            v.spatialBlend = e->spatialBlend;
            v.minDistance = e->minDistance;
            v.maxDistance = e->maxDistance;
        } else {
            v.kind = VoiceKind::PointOneShot;
            v.position = s.position;
            v.volume = s.volume;
            v.spatialBlend = 1.0f;
        }
        m_voices.push_back(v);
    }
}

uint64_t AudioWorld::addOneShot(const OneShot& shot) {
    if (m_oneShots.size() >= kMaxOneShots) {
        // Said the first time and then every thousandth cut, not on every one.
        if (m_cuts++ % 1000 == 0)
            log::warn("audio", "{} one-shots sound at once; the oldest are cut ({} so far)", kMaxOneShots, m_cuts);
        // New shots are appended and compaction keeps their order, so the front is the oldest.
        m_oneShots.erase(m_oneShots.begin());
    }
    m_oneShots.push_back(shot);
    return shot.id;
}

uint64_t AudioWorld::playAtPoint(const SoundClip& clip, Vec3 position, float volume) {
    // Only the clip's address is stored, so the clip must outlive the shot.
    return addOneShot({nextVoiceId(), &clip, Handle{}, position, volume, 0.0});
}

uint64_t AudioWorld::playOver(SoundEmitter& emitter, const SoundClip& clip, float volumeScale) {
    return addOneShot({nextVoiceId(), &clip, emitter.handle(), Vec3(0.0f), volumeScale, 0.0});
}

void AudioWorld::stopOneShotsOf(const SoundEmitter& emitter) {
    // Matches by handle, leaving point one-shots and the emitter's own voice alone.
    std::erase_if(m_oneShots, [&](const OneShot& s) { return s.emitter == emitter.handle(); });
}

size_t AudioWorld::oneShotCountOf(const SoundEmitter& emitter) const {
    return static_cast<size_t>(
        std::count_if(m_oneShots.begin(), m_oneShots.end(), [&](const OneShot& s) { return s.emitter == emitter.handle(); }));
}

void playClipAtPoint(Scene& scene, const SoundClip* clip, Vec3 position, float volume) {
    if (!clip) {
        log::warn("audio", "a sound at a point was asked for without a clip; nothing plays");
        return;
    }
    // Checked before the clamp below, which would let a NaN volume through.
    if (!finite(position) || !std::isfinite(volume)) {
        log::warn("audio", "sound '{}' at ({}, {}, {}) with volume {} refused: not finite", clip->name(), position.x,
                  position.y, position.z, volume);
        return;
    }
    AudioWorld* world = AudioWorld::of(scene);
    if (!world) {
        log::warn("audio", "scene '{}' has no audio; sound '{}' not played", scene.name(), clip->name());
        return;
    }
    world->playAtPoint(*clip, position, std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace gloam
