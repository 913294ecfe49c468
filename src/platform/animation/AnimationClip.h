#pragma once
// An animation clip: keyframe tracks on the animated object or its descendants, and named
// events at times in the clip. Scene files declare clips in an `animations:` section:
//
//   animations:
//     - name: HeadBob
//       length: 0.8
//       wrap: loop                       # once (default) | loop | pingpong | clamp
//       tracks:
//         - {path: "", property: position, keys: [[0, 0, 1.6, 0], [0.4, 0, 1.55, 0], [0.8, 0, 1.6, 0]]}
//         - {path: Door/Panel, property: rotation, keys: [[0, 0, 0, 0], [1, 0, 90, 0]]}
//       events:
//         - {time: 0.4, name: FootStep}
//
// A track's path is below the animated object ("" is the object itself). Properties:
// position, rotation (Euler degrees), scale (local, 3 values), color (r, g, b[, a]) and alpha
// (one value) of every component on the target with a colour field, and active (one value,
// on at 0.5 or more, never blended). Keys are [time, values...] in rising time, interpolated
// linearly; the length defaults to the last key or event.

#include "platform/scene/Assets.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

enum class WrapMode { Once, Loop, PingPong, Clamp };
GLOAM_ENUM_NAMES(WrapMode, {"once", static_cast<int>(WrapMode::Once)}, {"loop", static_cast<int>(WrapMode::Loop)},
                 {"pingpong", static_cast<int>(WrapMode::PingPong)}, {"clamp", static_cast<int>(WrapMode::Clamp)})

enum class AnimatedProperty { Position, Rotation, Scale, Color, Alpha, Active };

struct Keyframe {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    int width = 3;  // values per key
    std::vector<Keyframe> keys;

    // The value at a clip time (held before the first key and after the last; `active`
    // tracks step instead of blending).
    void sample(float time, float out[4]) const;
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

class AnimationClip : public Asset {
public:
    static const char* assetKind() { return "animation clip"; }
    const char* kind() const override { return assetKind(); }
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}

    float length = 0;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
    std::vector<ClipEvent> events;  // in rising time

    // Whether playback runs on past the end (loop, pingpong) or stops there (once, clamp).
    bool repeats() const { return repeats(wrap); }
    bool repeats(WrapMode mode) const { return (mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0; }
    // The time in the clip for a playing time that has run on from 0 (it may be past the
    // end or, playing backwards, below 0), with the clip's wrap or another one.
    float localTime(double playingTime) const { return localTime(playingTime, wrap); }
    float localTime(double playingTime, WrapMode mode) const;
    // Adds an event keeping the list in time order (clips made in code).
    void addEvent(float time, std::string name);

    static int widthOf(AnimatedProperty property);
    static const char* propertyName(AnimatedProperty property);
};

// Appends to `passed` every event of `clip` (played with `wrap`) met while the playing time moves from `from` to
// `to`, in the order playback meets them: once per pass, forwards or backwards, bouncing
// with the clip's wrap. A clip that does not repeat stops at its ends, and the end it stops
// at counts as met. Returns the playing time reached (`to`, or the end a non-repeating clip
// stopped at). Within one call at most `maxPasses` repetitions report events; a huge step
// skips the events of the rest.
double passEvents(const AnimationClip& clip, WrapMode wrap, double from, double to,
                  std::vector<const ClipEvent*>& passed, int maxPasses = 64);
inline double passEvents(const AnimationClip& clip, double from, double to, std::vector<const ClipEvent*>& passed) {
    return passEvents(clip, clip.wrap, from, to, passed);
}

}  // namespace gloam
