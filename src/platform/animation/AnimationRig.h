#pragma once
// What the two animators share: the tracks of their clips bound to the objects below the
// animated one, a per-frame blend of the clips that play, and the delivery of clip events.
//
// A clip event goes to every binding of the animator's `events` list with its name; an
// event that no binding names calls the operation of that name (one without an argument)
// on the components of the animator's own object, so a clip can call FootStepPlay directly.

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

#include <span>
#include <string>
#include <vector>

namespace gloam {

struct AnimationEventBinding {
    std::string name;
    EventList calls;
    GLOAM_RECORD(AnimationEventBinding);
};

class AnimationRig {
public:
    // Resolves the tracks of these clips below the owner's object. Tracks whose path names
    // no object, and colour tracks on objects without a colour, are skipped with a log line.
    void bind(const Component& owner, std::span<AnimationClip* const> clips);
    bool isBoundTo(std::span<AnimationClip* const> clips) const;

    // One frame of sampling: begin(), add() each playing clip at its clip time and weight,
    // then apply() the weighted blend to the objects.
    void begin();
    void add(size_t clipIndex, float clipTime, float weight);
    void apply();
    // Puts the objects whose place, turn or size the clips animate back where they stood
    // when the clips were bound.
    void applyRest();

    // Delivers one clip event (see above); an event nobody takes is logged once.
    void fire(Component& animator, const std::vector<AnimationEventBinding>& bindings, const ClipEvent& event);

private:
    struct ColorSlot {
        Handle component;
        const FieldInfo* field;
    };
    struct Channel {
        Handle object;
        AnimatedProperty property;
        size_t firstSlot = 0, slotCount = 0;
        float sum[4] = {0, 0, 0, 0};
        float weight[4] = {0, 0, 0, 0};
        Vec3 rest{0.0f};  // the transform value at bind time (position, rotation, scale)
    };
    void applyChannel(Channel& ch);

    std::vector<AnimationClip*> m_clips;
    std::vector<std::vector<int>> m_trackChannel;  // per clip, per track: channel or -1
    std::vector<Channel> m_channels;
    std::vector<ColorSlot> m_slots;
    std::vector<std::string> m_reported;  // events already logged as unheard
};

}  // namespace gloam
