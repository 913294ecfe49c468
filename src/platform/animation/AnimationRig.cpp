/*
 * Blends several clips onto one object tree and delivers their events. bind resolves each track to
 * a channel, one per object and property, so clips that animate the same thing share it. For each
 * pose the caller runs begin, then add for each clip with its weight, then apply, which writes the
 * weighted averages; without begin, the sums of the previous pose would still count. Objects and
 * components are held as handles and resolved at each write, so ones that have gone are skipped.
 * fire is separate from the blending and uses only the bindings and the animator's own components.
 */
#include "platform/animation/AnimationRig.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>

namespace gloam {

void AnimationEventBinding::describe(RecordBuilder<AnimationEventBinding>& r) {
    r.field("name", &AnimationEventBinding::name);
    r.field("calls", &AnimationEventBinding::calls);
}

// Rebuilds all channels from scratch and captures current transforms as the rest pose, so it
// should run while the object stands in that pose. Null clips keep their index but get no links.
// add indexes these links by track, so a clip's track list must not change until the next bind.
void AnimationRig::bind(const Component& owner, std::span<AnimationClip* const> clips) {
    m_clips.assign(clips.begin(), clips.end());
    m_trackChannel.assign(clips.size(), {});
    m_channels.clear();
    m_slots.clear();
    Transform& root = owner.transform();
    for (size_t ci = 0; ci < clips.size(); ++ci) {
        const AnimationClip* clip = clips[ci];
        if (!clip) continue;
        auto& links = m_trackChannel[ci];
        // -1 marks a track with no channel; it stays when the target or its colour is not found,
        // and add skips it.
        links.assign(clip->tracks.size(), -1);
        for (size_t ti = 0; ti < clip->tracks.size(); ++ti) {
            const AnimationTrack& track = clip->tracks[ti];
            Transform* target = root.find(track.path);
            if (!target) {
                log::warn("animation", "{} on '{}': clip '{}' animates '{}', which is not below it; that track is skipped",
                          owner.typeName(), owner.sceneObject().path(), clip->name(), track.path);
                continue;
            }
            const Handle object = target->sceneObject().handle();
            auto same = [&](const Channel& ch) { return ch.object == object && ch.property == track.property; };
            auto found = std::find_if(m_channels.begin(), m_channels.end(), same);
            if (found == m_channels.end()) {
                Channel ch;
                ch.object = object;
                ch.property = track.property;
                if (track.property == AnimatedProperty::Position) ch.rest = target->localPosition();
                else if (track.property == AnimatedProperty::Rotation) ch.rest = target->localEulerAngles();
                else if (track.property == AnimatedProperty::Scale) ch.rest = target->localScale();
                if (track.property == AnimatedProperty::Color || track.property == AnimatedProperty::Alpha) {
                    ch.firstSlot = m_slots.size();
                    for (const auto& c : target->sceneObject().components()) {
                        // A component takes part if it has a field named color that uses the Color
                        // codec; a field of that name with another type is ignored.
                        const FieldInfo* f = c->type().field("color");
                        if (f && f->codec == &codecOf<Color>()) m_slots.push_back({c->handle(), f});
                    }
                    ch.slotCount = m_slots.size() - ch.firstSlot;
                    if (ch.slotCount == 0) {
                        log::warn("animation", "{} on '{}': clip '{}' animates the {} of '{}', which has no colour; that track is skipped",
                                  owner.typeName(), owner.sceneObject().path(), clip->name(),
                                  AnimationClip::propertyName(track.property), target->sceneObject().path());
                        // Leaves before the channel is stored, so the link stays -1.
                        continue;
                    }
                }
                m_channels.push_back(ch);
                // push_back may reallocate and invalidate found, so it is taken again.
                found = m_channels.end() - 1;
            }
            links[ti] = static_cast<int>(found - m_channels.begin());
        }
    }
    // Alpha after colour, so an alpha track wins over the alpha of a colour track.
    std::vector<int> order(m_channels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Sorting moves channels, so where maps each old index to its new one and the links are
    // rewritten below. For alpha, position, colour the order becomes 1, 2, 0, and a link to 0
    // turns into 2. The stable sort keeps the other channels in the order they were found.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return (m_channels[a].property == AnimatedProperty::Alpha) < (m_channels[b].property == AnimatedProperty::Alpha);
    });
    std::vector<Channel> sorted;
    std::vector<int> where(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        where[order[i]] = static_cast<int>(i);
        sorted.push_back(m_channels[order[i]]);
    }
    m_channels = std::move(sorted);
    for (auto& links : m_trackChannel)
        for (int& l : links)
            if (l >= 0) l = where[l];
}

// Compares the clip pointers in order, so the same clips in another order count as a different
// binding.
bool AnimationRig::isBoundTo(std::span<AnimationClip* const> clips) const {
    return std::equal(m_clips.begin(), m_clips.end(), clips.begin(), clips.end());
}

void AnimationRig::begin() {
    for (Channel& ch : m_channels)
        for (int i = 0; i < 4; ++i) ch.sum[i] = ch.weight[i] = 0;
}

// Adds one clip's weighted values to the sums and writes nothing to the scene. The condition
// !(weight > 0) turns away NaN as well as zero and negative weights.
void AnimationRig::add(size_t clipIndex, float clipTime, float weight) {
    if (clipIndex >= m_clips.size() || !m_clips[clipIndex] || !(weight > 0)) return;
    const AnimationClip& clip = *m_clips[clipIndex];
    const auto& links = m_trackChannel[clipIndex];
    float v[4];
    for (size_t ti = 0; ti < clip.tracks.size(); ++ti) {
        if (links[ti] < 0) continue;
        const AnimationTrack& track = clip.tracks[ti];
        Channel& ch = m_channels[static_cast<size_t>(links[ti])];
        track.sample(clipTime, v);
        // Weight is counted per component because a three-value colour track adds nothing to
        // alpha, which must not dilute the alpha of other clips.
        for (int i = 0; i < track.width; ++i) {
            ch.sum[i] += v[i] * weight;
            ch.weight[i] += weight;
        }
    }
}

void AnimationRig::apply() {
    for (Channel& ch : m_channels)
        if (ch.weight[0] > 0) applyChannel(ch);
}

// Puts back position, rotation and scale as bind found them; colour, alpha and active channels
// have no stored rest value and are left alone.
void AnimationRig::applyRest() {
    for (const Channel& ch : m_channels) {
        auto* object = static_cast<SceneObject*>(Object::resolve(ch.object));
        if (!object) continue;
        Transform& t = object->transform();
        if (ch.property == AnimatedProperty::Position) t.setLocalPosition(ch.rest);
        else if (ch.property == AnimatedProperty::Rotation) t.setLocalEulerAngles(ch.rest);
        else if (ch.property == AnimatedProperty::Scale) t.setLocalScale(ch.rest);
    }
}

void AnimationRig::applyChannel(Channel& ch) {
    auto* object = static_cast<SceneObject*>(Object::resolve(ch.object));
    if (!object) return;
    float v[4];
    // Dividing by the total weight means weights need not add up to 1: value 2 at weight 1 and
    // value 4 at weight 3 give 14 / 4 = 3.5.
    for (int i = 0; i < 4; ++i) v[i] = ch.weight[i] > 0 ? ch.sum[i] / ch.weight[i] : 0.0f;
    Transform& t = object->transform();
    switch (ch.property) {
        case AnimatedProperty::Position: t.setLocalPosition({v[0], v[1], v[2]}); break;
        case AnimatedProperty::Rotation: t.setLocalEulerAngles({v[0], v[1], v[2]}); break;
        case AnimatedProperty::Scale: t.setLocalScale({v[0], v[1], v[2]}); break;
        case AnimatedProperty::Active: {
            const bool on = v[0] >= 0.5f;
            // Calls setActive only on a real change, not on each pose.
            if (object->activeSelf() != on) object->setActive(on);
            break;
        }
        case AnimatedProperty::Color:
        case AnimatedProperty::Alpha:
            for (size_t s = ch.firstSlot; s < ch.firstSlot + ch.slotCount; ++s) {
                auto* c = static_cast<Component*>(Object::resolve(m_slots[s].component));
                if (!c) continue;
                Color& color = *static_cast<Color*>(m_slots[s].field->address(static_cast<void*>(c)));
                if (ch.property == AnimatedProperty::Alpha) {
                    color.a = v[0];
                    continue;
                }
                color.r = v[0];
                color.g = v[1];
                color.b = v[2];
                // If only r, g, b tracks contributed, the component keeps the alpha it had.
                if (ch.weight[3] > 0) color.a = v[3];
            }
            break;
    }
}

// Bindings come first, and every one with the event's name is invoked. Only if none matches do
// components on the animator's object get the event, through a parameterless operation of the same
// name.
void AnimationRig::fire(Component& animator, const std::vector<AnimationEventBinding>& bindings, const ClipEvent& event) {
    bool heard = false;
    for (const AnimationEventBinding& b : bindings)
        if (b.name == event.name) {
            b.calls.invoke();
            heard = true;
        }
    if (heard) return;
    SceneObject& object = animator.sceneObject();
    // The component list is fetched again on each turn, since an invoked operation may change it.
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        const OperationInfo* op = c.type().operation(event.name);
        if (!op || !op->params.empty()) continue;
        Scene::guarded(c, op->name.c_str(), [&] { op->invoke(c, {}); });
        heard = true;
    }
    // An unheard event is logged once per name for this rig, so a looping clip does not repeat the
    // warning on each pass.
    if (heard || std::find(m_reported.begin(), m_reported.end(), event.name) != m_reported.end()) return;
    m_reported.push_back(event.name);
    log::warn("animation", "{} on '{}': clip event '{}' has no binding in its events and no component here takes it",
              animator.typeName(), object.path(), event.name);
}

}  // namespace gloam
