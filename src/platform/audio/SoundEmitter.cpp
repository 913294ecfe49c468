/*
 * Keeps the playback clock of one emitter: play(), stop() and setClip() reset it, and advance()
 * moves it on by real time scaled with the pitch. One-shots are not held here but handed to the
 * AudioWorld, which is looked up in onEnable() and dropped in onDisable(). Authored values are
 * brought into range in awake(), later changes to volume and pitch in their setters. The table at
 * the end exposes fields, run-time state and operations by name.
 */
#include "platform/audio/SoundEmitter.h"

#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {

void SoundEmitter::setClip(SoundClip* clip) {
    // Setting the same clip again leaves playback alone. A different one resets the time, since an
    // offset into the old clip means nothing in the new one; one-shots and the paused flag are
    // untouched.
    if (clip == m_clip) return;
    m_playing = false;
    m_time = 0;
    m_clip = clip;
}

void SoundEmitter::setVolume(float volume) {
    // std::clamp would let NaN through, as its comparisons are false, so the finite check comes
    // first.
    if (!std::isfinite(volume)) {
        log::warn("audio", "SoundEmitter on '{}': volume {} refused; it stays {}", sceneObject().path(), volume, m_volume);
        return;
    }
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundEmitter::setPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        log::warn("audio", "SoundEmitter on '{}': pitch {} refused; it stays {}", sceneObject().path(), pitch, m_pitch);
        return;
    }
    if (pitch < 0 || pitch > 3) log::warn("audio", "SoundEmitter on '{}': pitch {} kept within 0..3", sceneObject().path(), pitch);
    m_pitch = std::clamp(pitch, 0.0f, 3.0f);
}

void SoundEmitter::awake() { sanitiseAuthored(); }

void SoundEmitter::onEnable() {
    m_world = AudioWorld::of(scene());
    if (m_world) m_world->addEmitter(*this);
    if (playOnEnable) play();
}

void SoundEmitter::onDisable() {
    // stop() reaches the one-shots through m_world, so it has to run before the pointer is
    // cleared.
    stop();
    if (m_world) m_world->removeEmitter(*this);
    m_world = nullptr;
}

void SoundEmitter::play() {
    if (!isActiveAndEnabled()) {
        log::warn("audio", "SoundEmitter on '{}' is disabled or inactive; play() does nothing", sceneObject().path());
        return;
    }
    m_paused = false;
    m_time = 0;
    // Without a clip this ends up stopped, with no log line. The fresh voice id makes the output
    // treat a restart as a new sound.
    m_playing = m_clip != nullptr;
    if (m_playing) m_voiceId = AudioWorld::nextVoiceId();
}

void SoundEmitter::pause() {
    // An emitter with only one-shots sounding can be paused; with nothing sounding the flag stays
    // false.
    if (m_playing || (m_world && m_world->oneShotCountOf(*this) > 0)) m_paused = true;
}

void SoundEmitter::resume() { m_paused = false; }

void SoundEmitter::stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
    if (m_world) m_world->stopOneShotsOf(*this);
}

void SoundEmitter::playOneShot(SoundClip* clip, float volumeScale) {
    if (!clip) {
        log::warn("audio", "SoundEmitter on '{}': a one-shot without a clip; nothing plays", sceneObject().path());
        return;
    }
    if (!std::isfinite(volumeScale)) {
        log::warn("audio", "SoundEmitter on '{}': one-shot '{}' with volume scale {} refused", sceneObject().path(),
                  clip->name(), volumeScale);
        return;
    }
    if (!isActiveAndEnabled() || !m_world) {
        log::warn("audio", "SoundEmitter on '{}' is {}; one-shot '{}' not played", sceneObject().path(),
                  m_world ? "disabled or inactive" : "not in a scene with audio", clip->name());
        return;
    }
    m_world->playOver(*this, *clip, std::clamp(volumeScale, 0.0f, 1.0f));
}

void SoundEmitter::advance(float dt) {
    if (!m_playing || m_paused) return;
    const double length = m_clip ? m_clip->length() : 0.0;
    // At pitch 2 a frame of 0.5 s moves the clip on by 1 s; at pitch 0 it stands still but still
    // counts as playing.
    m_time += static_cast<double>(dt) * m_pitch;
    if (m_time < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot, so the loop does not drift: 2.1 s into a 2 s clip becomes 0.1 s.
        // The length check above matters because fmod by 0 gives NaN.
        m_time = std::fmod(m_time, length);
    } else {
        m_playing = false;
        m_time = 0;
    }
}

void SoundEmitter::PlayOneShotNamed(std::string_view clipName) {
    SoundClip* c = runtime().assets().find<SoundClip>(clipName);
    if (!c) {
        log::warn("audio", "SoundEmitter on '{}': no sound clip named '{}'", sceneObject().path(), clipName);
        return;
    }
    playOneShot(c, 1.0f);
}

void SoundEmitter::sanitiseAuthored() {
    const std::string where = sceneObject().path();
    auto check = [&](const char* field, float& value, float lo, float hi, float fallback) {
        if (!std::isfinite(value)) {
            log::warn("audio", "SoundEmitter on '{}': {} {} is not a number; it is {}", where, field, value, fallback);
            value = fallback;
        } else if (value < lo || value > hi) {
            log::warn("audio", "SoundEmitter on '{}': {} {} kept within {}..{}", where, field, value, lo, hi);
            value = std::clamp(value, lo, hi);
        }
    };
    check("volume", m_volume, 0.0f, 1.0f, 1.0f);
    check("pitch", m_pitch, 0.0f, 3.0f, 1.0f);
    check("spatialBlend", spatialBlend, 0.0f, 1.0f, 0.0f);
    check("minDistance", minDistance, 0.0f, 1e6f, 1.0f);
    check("maxDistance", maxDistance, 0.0f, 1e6f, 500.0f);
    // Runs after both distances are finite and in range. With minDistance 10 and maxDistance 5,
    // maxDistance becomes 10.
    if (maxDistance < minDistance) {
        log::warn("audio", "SoundEmitter on '{}': maxDistance {} is below minDistance {}; it is raised to it", where,
                  maxDistance, minDistance);
        maxDistance = minDistance;
    }
}

void SoundEmitter::checkFields(FieldCheck& check) {
    // Makes the same repair as sanitiseAuthored(), but reports it through the field check, against
    // the field's name.
    if (maxDistance >= minDistance) return;
    check.warn("maxDistance", fmt::format("SoundEmitter maxDistance {} is below its minDistance {}; it is raised to it",
                                          maxDistance, minDistance));
    maxDistance = minDistance;
}

GLOAM_COMPONENT_BEGIN(SoundEmitter)
    t.check(&SoundEmitter::checkFields);
    t.field("clip", &SoundEmitter::m_clip);
    t.field("volume", &SoundEmitter::m_volume, FieldRange::clampedTo(0, 1));
    t.field("pitch", &SoundEmitter::m_pitch, FieldRange::clampedTo(0, 3));
    t.field("loop", &SoundEmitter::loop);
    t.field("playOnEnable", &SoundEmitter::playOnEnable);
    t.field("spatialBlend", &SoundEmitter::spatialBlend, FieldRange::clampedTo(0, 1));
    t.field("minDistance", &SoundEmitter::minDistance, FieldRange::clampedTo(0, 1e6));
    t.field("maxDistance", &SoundEmitter::maxDistance, FieldRange::clampedTo(0, 1e6));
    t.state("m_playing", &SoundEmitter::m_playing);
    t.state("m_paused", &SoundEmitter::m_paused);
    t.state("m_time", &SoundEmitter::m_time);
    t.op("Play", &SoundEmitter::play);
    t.op("Pause", &SoundEmitter::pause);
    t.op("UnPause", &SoundEmitter::resume);
    t.op("Stop", &SoundEmitter::stop);
    t.op("SetVolume", &SoundEmitter::setVolume);
    t.op("PlayOneShot", &SoundEmitter::PlayOneShotNamed);
GLOAM_COMPONENT_END

}  // namespace gloam
