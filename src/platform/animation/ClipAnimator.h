#pragma once
// A clip animator: plays named clips on its object and the objects below it, one at a time
// or cross-fading from one to the next, on the scaled frame time (a paused game holds it).
// Each clip has its own playing time and speed. A disabled animator holds its objects
// where they are.
//
//   - ClipAnimator:
//       clips: [DoorOpen, DoorClose]
//       clip: DoorClose            # the default clip
//       playAutomatically: false
//       events: [{name: Creak, calls: [{target: Door, component: SoundEmitter, call: Play}]}]

#include "platform/animation/AnimationRig.h"
#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

// One clip of an animator as it plays (shown in the state dump).
struct ClipState {
    std::string name;
    AnimationClip* clip = nullptr;
    float length = 0;
    float speed = 1;
    double time = 0;      // playing time since the clip started (past the length when it repeats)
    float weight = 0;     // share in the blend, 0..1
    bool playing = false;
    float targetWeight = 0;
    float fadeRate = 0;   // weight per second toward targetWeight; 0 when not fading
    GLOAM_RECORD(ClipState);
};

class ClipAnimator : public Component {
    GLOAM_COMPONENT(ClipAnimator)
public:
    std::vector<AnimationClip*> clips;
    AnimationClip* clip = nullptr;  // the default clip; it counts as one of the clips
    bool playAutomatically = true;
    std::vector<AnimationEventBinding> events;
    // False: the clips keep their time and fire their events but move nothing, and the
    // objects they move stand where they stood when the clips were bound (a player who
    // switched the head-bob off still hears the steps its clip times).
    bool moveObjects = true;

    void onEnable() override;
    void update() override;

    // Plays the clip alone, stopping the others. A clip that is already playing goes on
    // from where it is.
    void play(std::string_view name);
    // Fades the clip in and every other playing clip out over fadeLength seconds.
    void crossFade(std::string_view name, float fadeLength = 0.3f);
    // Stops every clip; the objects stay as they were last sampled.
    void stop();

    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    // The clip's length in seconds (its speed does not change it); 0 for an unknown name.
    float clipLength(std::string_view name) const;
    float speed(std::string_view name) const;
    void setSpeed(std::string_view name, float speed);
    // The clip's playing time in seconds, and its time within the clip.
    double time(std::string_view name) const;
    float clipTime(std::string_view name) const;
    const std::vector<ClipState>& states() const { return m_states; }

private:
    void ensureBound() const;
    ClipState* find(std::string_view name);
    const ClipState* find(std::string_view name) const;
    // The clip's state, or nullptr after a log line (once per unknown name).
    ClipState* require(std::string_view name, const char* what);
    const ClipState* require(std::string_view name, const char* what) const;
    void start(ClipState& s);
    void CrossFadeDefault(std::string_view name) { crossFade(name); }

    mutable std::vector<ClipState> m_states;
    mutable std::vector<AnimationClip*> m_boundClips;  // clips + clip, as last bound
    mutable std::vector<AnimationClip*> m_wanted;      // scratch for the bound check
    mutable AnimationRig m_rig;
    mutable bool m_bound = false;
    bool m_atRest = false;  // moveObjects is off and the objects have been put back
    std::vector<const ClipEvent*> m_passed;
    mutable std::vector<std::string> m_reportedNames;
};

}  // namespace gloam
