#pragma once
// A sound emitter: plays one clip (looping or not) from its object's position, plus any
// number of one-shots over it. Playback runs on real (unscaled) time, so setting the game
// time scale to 0 does not silence it; the game pauses the emitters it wants paused.
// Disabling the component or deactivating its object stops it. Headless, the emitter still
// keeps time, so isPlaying() turns false when a non-looping clip has played to its end.
//
// The audio output reads the emitters' voices from the scene's AudioWorld.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <string_view>

namespace gloam {

class AudioWorld;
class SoundClip;

class SoundEmitter : public Component {
    GLOAM_COMPONENT(SoundEmitter)
public:
    bool loop = false;
    bool playOnEnable = false;  // play() whenever the component becomes enabled
    float spatialBlend = 0.0f;  // 0: heard flat, 1: fully positional
    float minDistance = 1.0f;   // full volume up to here
    float maxDistance = 500.0f; // attenuation stops here

    SoundClip* clip() const { return m_clip; }
    // A different clip stops what is playing (the next play() starts the new one).
    void setClip(SoundClip* clip);
    float volume() const { return m_volume; }
    // Kept within 0..1; NaN and infinities are refused with a log line.
    void setVolume(float volume);
    float pitch() const { return m_pitch; }
    // Playback rate, 0..3; NaN refused, values outside clamped, both with a log line.
    void setPitch(float pitch);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Plays the clip from its start (restarting it if it was playing).
    void play();
    // Holds the clip and the one-shots where they are, until resume() or play().
    void pause();
    void resume();
    // Stops the clip and the one-shots; the time goes back to 0.
    void stop();
    // Plays a clip once over whatever the emitter plays, at volume × volumeScale.
    void playOneShot(SoundClip* clip, float volumeScale = 1.0f);

    // True while the clip plays (false while paused, as after stop()).
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isPaused() const { return m_paused; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(m_time); }
    // Identifies the current playback of the clip; a new play() gives a new one.
    uint64_t voiceId() const { return m_voiceId; }

    // Called by the AudioWorld once per frame with the unscaled frame time.
    void advance(float dt);

private:
    friend class AudioWorld;
    void PlayOneShotNamed(std::string_view clipName);
    void sanitiseAuthored();
    void checkFields(FieldCheck& check);

    SoundClip* m_clip = nullptr;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    // Run-time state.
    bool m_playing = false;
    bool m_paused = false;
    double m_time = 0;
    uint64_t m_voiceId = 0;
    AudioWorld* m_world = nullptr;
};

}  // namespace gloam
