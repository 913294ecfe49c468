/*
 * Turns clip declarations from scene files into checked AnimationClip assets, then answers two
 * playback questions: what value a track has at a time, and which events a step of playing time
 * meets. Loading runs from the section handler through the track and event readers, and the clip
 * reaches the asset store only if no step logged an error. At playback, localTime folds an
 * unbounded playing time into the clip, sample reads a track there, and passEvents walks the same
 * unbounded time. Both sampling and event lookup rely on keys and events being in rising time
 * order.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/animation/ProceduralClips.h"
#include "platform/animation/Skeleton.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
// Read in both directions: readTrack looks up a property by its name, and propertyName finds the
// name for messages.
constexpr PropertyName kProperties[] = {
    {"position", AnimatedProperty::Position}, {"rotation", AnimatedProperty::Rotation},
    {"scale", AnimatedProperty::Scale},       {"color", AnimatedProperty::Color},
    {"alpha", AnimatedProperty::Alpha},       {"active", AnimatedProperty::Active},
};

// Reports each unknown key rather than stopping at the first, so one load shows them all. Returns
// false if there was one; keys that are missing are left to the caller.
bool checkKeys(const DocNode& map, LoadContext& ctx, const char* what, std::initializer_list<std::string_view> keys) {
    bool ok = true;
    for (const auto& [key, value] : map.entries()) {
        if (std::find(keys.begin(), keys.end(), key->scalar()) != keys.end()) continue;
        std::string list;
        for (std::string_view k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
        ctx.error(*key, std::string(what) + " has no key '" + key->scalar() + "' (keys: " + list + ")");
        ok = false;
    }
    return ok;
}

// Fills track and returns true only if it can be used; on success it has at least one key, which
// the caller relies on when it reads keys.back(). An unknown key or a bad path does not stop the
// reading, so errors in the property and keys are reported in the same load.
bool readTrack(const DocNode& n, LoadContext& ctx, AnimationTrack& track) {
    if (!n.isMap()) {
        ctx.error(n, "expected a track: {path: child, property: position, keys: [[time, x, y, z], ...]}");
        return false;
    }
    bool ok = checkKeys(n, ctx, "a track", {"path", "property", "keys"});
    // The read stands before && so that it runs even when ok is already false.
    if (const DocNode* p = n.get("path")) ok = codec::readString(*p, ctx, track.path) && ok;
    const DocNode* prop = n.get("property");
    bool known = false;
    if (prop && prop->isScalar())
        for (const PropertyName& pn : kProperties)
            if (prop->scalar() == pn.name) {
                track.property = pn.property;
                known = true;
            }
    if (!known) {
        ctx.error(prop ? *prop : n, "a track needs a property: position, rotation, scale, color, alpha or active");
        return false;
    }
    const int width = AnimationClip::widthOf(track.property);
    const DocNode* keys = n.get("keys");
    if (!keys || !keys->isSequence() || keys->size() == 0) {
        ctx.error(keys ? *keys : n, "a track needs keys: a list of [time, values...] with at least one key");
        return false;
    }
    // Zero means that no key has set the width yet; the first key fixes it and later ones must
    // match.
    track.width = 0;
    for (size_t i = 0; i < keys->size(); ++i) {
        const DocNode& k = (*keys)[i];
        // The first element is the time: [0.4, 0, 1.55, 0] has size 4 and so 3 values. A node that
        // is not a list gives -1, which fits no property.
        const int values = k.isSequence() ? static_cast<int>(k.size()) - 1 : -1;
        const bool fits = values == width || (track.property == AnimatedProperty::Color && values == 3);
        if (!fits || (track.width && values != track.width)) {
            ctx.error(k, std::string("a ") + AnimationClip::propertyName(track.property) + " key is [time, " +
                             (width == 1 ? "value" : width == 3 ? "x, y, z" : "r, g, b, a (or r, g, b)") +
                             "], the same size in every key of a track");
            return false;
        }
        track.width = values;
        Keyframe key;
        if (!codec::readFloat(k[0], ctx, key.time)) return false;
        for (int v = 0; v < values; ++v)
            if (!codec::readFloat(k[static_cast<size_t>(v) + 1], ctx, key.value[v])) return false;
        // Equal times are allowed. Two keys at the same time make a jump, because sample takes the
        // later one from that time on.
        if (key.time < 0 || (!track.keys.empty() && key.time < track.keys.back().time)) {
            ctx.error(k[0], "key times start at 0 or later and do not go back (" + k[0].scalar() + ")");
            return false;
        }
        track.keys.push_back(key);
    }
    return ok;
}

// A clip made in code (ProceduralClips.h): its tracks, length and wrap come from the motion.
bool makeProcedural(const DocNode& n, const DocNode& decl, LoadContext& ctx, AnimationClip& clip) {
    for (const char* own : {"tracks", "length", "wrap"})
        if (const DocNode* k = decl.keyNode(own)) {
            ctx.error(*k, std::string("a procedural clip makes its own ") + own + "; give the length inside procedural:");
            return false;
        }
    ProceduralMotion motion;
    // The codec reports problems through ctx, so a grown error count is how a failed load shows.
    const size_t errorsBefore = ctx.errors().size();
    codecOf<ProceduralMotion>().load(&motion, n, ctx);
    if (ctx.errors().size() != errorsBefore) return false;
    const Skeleton* skeleton = ctx.assets().find<Skeleton>(motion.skeleton);
    if (!skeleton) {
        ctx.error(n, "no skeleton named '" + motion.skeleton + "' (declare it in a skeletons: section above)");
        return false;
    }
    if (std::string problem = makeProceduralClip(motion, *skeleton, clip); !problem.empty()) {
        ctx.error(n, "procedural clip '" + clip.name() + "': " + problem);
        return false;
    }
    return true;
}

// Handles one entry of the animations section. Most problems are logged and reading goes on, so
// that a single load reports as many as possible; the error count taken at the start decides at
// the end whether the clip is kept.
void loadAnimationDeclaration(const DocNode& decl, LoadContext& ctx) {
    if (!decl.isMap()) {
        ctx.error(decl, "expected an animation clip declaration: {name: x, length: s, wrap: loop, tracks: [...]}");
        return;
    }
    const size_t errorsBefore = ctx.errors().size();
    checkKeys(decl, ctx, "an animation clip", {"name", "length", "wrap", "tracks", "events", "procedural"});
    std::string name;
    const DocNode* nameNode = decl.get("name");
    if (!nameNode || !codec::readString(*nameNode, ctx, name) || name.empty()) {
        ctx.error(nameNode ? *nameNode : decl, "an animation clip declaration needs a name");
        return;
    }
    auto clip = std::make_unique<AnimationClip>(name);
    if (const DocNode* n = decl.get("wrap")) {
        int wrap = 0;
        if (codec::readEnum(*n, ctx, enumNames(static_cast<WrapMode*>(nullptr)), "wrap mode", wrap))
            clip->wrap = static_cast<WrapMode>(wrap);
    }
    // The latest key or event time seen so far, which becomes the length if none is declared.
    float last = 0;
    const DocNode* procedural = decl.get("procedural");
    if (procedural && !makeProcedural(*procedural, decl, ctx, *clip)) return;
    // The generated motion has already set a length; events declared beside it can still extend
    // it.
    if (procedural) last = clip->length;
    if (const DocNode* tracks = decl.get("tracks"); tracks && !tracks->isNull()) {
        if (!tracks->isSequence()) {
            ctx.error(*tracks, "expected tracks as a list of {path, property, keys}");
        } else {
            for (size_t i = 0; i < tracks->size(); ++i) {
                AnimationTrack track;
                // A rejected track is skipped so that the following ones are checked too; its
                // logged error still keeps the clip out of the store.
                if (!readTrack((*tracks)[i], ctx, track)) continue;
                last = std::max(last, track.keys.back().time);
                clip->tracks.push_back(std::move(track));
            }
        }
    }
    if (const DocNode* events = decl.get("events"); events && !events->isNull()) {
        if (!events->isSequence()) {
            ctx.error(*events, "expected events as a list of {time: s, name: Event}");
        } else {
            for (size_t i = 0; i < events->size(); ++i) {
                const DocNode& e = (*events)[i];
                if (!e.isMap()) {
                    ctx.error(e, "expected an event: {time: s, name: Event}");
                    continue;
                }
                checkKeys(e, ctx, "a clip event", {"time", "name"});
                ClipEvent ev;
                const DocNode* t = e.get("time");
                const DocNode* en = e.get("name");
                if (!t || !en || !codec::readFloat(*t, ctx, ev.time) || !codec::readString(*en, ctx, ev.name) ||
                    ev.name.empty()) {
                    if (!t || !en) ctx.error(e, "a clip event needs a time and a name");
                    continue;
                }
                if (ev.time < 0) {
                    ctx.error(*t, "an event's time is 0 or later");
                    continue;
                }
                last = std::max(last, ev.time);
                clip->addEvent(ev.time, std::move(ev.name));
            }
        }
    }
    // The default goes in first and a valid declared length replaces it. Keys ending at 0.8 and an
    // event at 1.0 give 1.0 when no length is declared.
    clip->length = last;
    if (const DocNode* n = decl.get("length")) {
        float length = 0;
        if (codec::readFloat(*n, ctx, length)) {
            // events.back() is the latest event because addEvent keeps the list sorted. Only
            // events are held to the length; track keys may lie beyond it.
            if (length < 0) ctx.error(*n, "a clip's length is 0 or more");
            else if (!clip->events.empty() && clip->events.back().time > length)
                ctx.error(*n, "clip '" + name + "' has an event after its length");
            else clip->length = length;
        }
    }
    if ((clip->wrap == WrapMode::Loop || clip->wrap == WrapMode::PingPong) && clip->length <= 0)
        ctx.error(decl, "clip '" + name + "' repeats, so it needs a length above 0");
    // Ownership passes to the asset store here. After an error the clip is dropped when this
    // function returns.
    if (ctx.errors().size() == errorsBefore) ctx.assets().add(std::move(clip));
}

// Initialising this constant registers the section handler, so no explicit call is needed.
const bool g_registered = [] {
    AssetStore::registerSection("animations", loadAnimationDeclaration);
    return true;
}();

}  // namespace

// Zeroes all four outputs first, so components beyond the track's width, and a track without keys,
// read as 0.
void AnimationTrack::sample(float time, float out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    if (keys.empty()) return;
    // Finds the first key strictly later than time, so at a key's exact time that key is the left
    // neighbour, and among keys with equal times the last one wins.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys.begin() || next == keys.end() || property == AnimatedProperty::Active) {
        const Keyframe& k = next == keys.begin() ? keys.front() : *(next - 1);
        for (int i = 0; i < width; ++i) out[i] = k.value[i];
        return;
    }
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    // Here a.time <= time < b.time, so x runs from 0 up to but not including 1. Between 1.6 at 0 s
    // and 1.55 at 0.4 s, time 0.1 gives x = 0.25 and the value 1.5875.
    const float x = span > 0 ? (time - a.time) / span : 1.0f;
    for (int i = 0; i < width; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * x;
}

// Folds a playing time of any sign into 0..length. A clip without length stays at 0, which also
// keeps the fmod calls from dividing by zero.
float AnimationClip::localTime(double t, WrapMode mode) const {
    const double L = length;
    if (L <= 0) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of t, so backward time needs the shift: with L = 1, t = -0.25
            // becomes 0.75. A t of exactly L gives 0, the start of the next pass.
            double m = std::fmod(t, L);
            return static_cast<float>(m < 0 ? m + L : m);
        }
        case WrapMode::PingPong: {
            // One cycle is out and back, 2 * L long. With L = 1, t = 1.25 is on the way back and
            // gives 0.75.
            double m = std::fmod(t, 2 * L);
            if (m < 0) m += 2 * L;
            return static_cast<float>(m <= L ? m : 2 * L - m);
        }
        case WrapMode::Once:
        case WrapMode::Clamp: break;
    }
    return static_cast<float>(std::clamp(t, 0.0, L));
}

void AnimationClip::addEvent(float time, std::string name) {
    // upper_bound places a new event after those with the same time, so equal times keep the order
    // in which they were added.
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const ClipEvent& e) { return t < e.time; });
    events.insert(at, ClipEvent{time, std::move(name)});
}

// The number of values a key holds at full size. A colour track may be narrower, so the track's
// own width is what sampling uses.
int AnimationClip::widthOf(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Position:
        case AnimatedProperty::Rotation:
        case AnimatedProperty::Scale: return 3;
        case AnimatedProperty::Color: return 4;
        case AnimatedProperty::Alpha:
        case AnimatedProperty::Active: return 1;
    }
    return 1;
}

const char* AnimationClip::propertyName(AnimatedProperty p) {
    for (const PropertyName& pn : kProperties)
        if (pn.property == p) return pn.name;
    return "?";
}

namespace {

// Events with lo <= time < hi, rising; or, when `down`, lo < time <= hi, falling.
void collect(const std::vector<ClipEvent>& events, double lo, double hi, bool down,
             std::vector<const ClipEvent*>& out) {
    if (!down) {
        for (const ClipEvent& e : events)
            if (e.time >= lo && e.time < hi) out.push_back(&e);
    } else {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->time > lo && it->time <= hi) out.push_back(&*it);
    }
}

}  // namespace

double passEvents(const AnimationClip& clip, WrapMode wrap, double from, double to,
                  std::vector<const ClipEvent*>& passed, int maxPasses) {
    // Standing still meets nothing, so an event at the current time is not reported again while
    // playback is paused.
    if (from == to) return to;
    const double L = clip.length;
    const bool forward = to > from;
    // Clips that stop are handled in one stretch, with from and to clamped to the ends; starting
    // at or beyond the end being approached reports nothing.
    if (!clip.repeats(wrap)) {
        if (L <= 0) {
            // A clip without length: its events all sit at 0 and are met on leaving it.
            if (from == 0) collect(clip.events, 0, 1, false, passed);
            return 0;
        }
        if (forward) {
            if (from >= L) return L;
            const bool end = to >= L;
            // collect leaves out its upper bound when going forward, so the bound is moved just
            // past L to take in an event exactly at the end.
            collect(clip.events, from, end ? std::nextafter(L, 2 * L) : to, false, passed);
            return end ? L : to;
        }
        if (from <= 0) return 0;
        const bool start = to <= 0;
        // Going backward the lower bound is left out, so -1 lets an event at time 0 count when the
        // clip reaches its start.
        collect(clip.events, start ? -1.0 : to, from, true, passed);
        return start ? 0 : to;
    }

    const bool bounce = wrap == WrapMode::PingPong;
    // k numbers the pass that holds from, and it is negative before time 0.
    double k = std::floor(from / L);
    // Moving backward from a boundary enters the earlier pass: with L = 1, going from 2 to 1.5
    // belongs to pass 1, not pass 2.
    if (!forward && from == k * L) k -= 1;
    double u = from;
    for (int pass = 0; pass < maxPasses; ++pass) {
        const double start = k * L, end = start + L;
        // Landing exactly on a boundary is not last, so the pass is finished here and the next
        // round covers an empty stretch and stops.
        const bool last = forward ? to < end : to > start;
        const double segEnd = last ? to : (forward ? end : start);
        // Odd passes of a bounce run in reverse. abs makes this hold for negative k: with L = 1,
        // playing time -0.25 is in pass -1 and maps to 0.25, as in localTime.
        const bool mirrored = bounce && std::fmod(std::abs(k), 2.0) == 1.0;
        auto local = [&](double x) { return mirrored ? L - (x - start) : x - start; };
        const double a = local(u), b = local(segEnd);
        // A loop that runs through the end of a pass meets an event at that end too (then the
        // one at the start of the next pass). A bounce meets each end once, as it turns.
        const bool through = !last && !bounce;
        // A looping clip with L = 1 stepping from 0.8 to 1.3 collects 0.8 through 1 in pass 0,
        // then 0 up to but not including 0.3 in pass 1. The next step starts at 1.3, so an event
        // there is met once.
        if (a < b) collect(clip.events, a, through ? std::nextafter(b, 2 * L) : b, false, passed);
        else if (a > b) collect(clip.events, through ? -1.0 : b, a, true, passed);
        if (last) break;
        u = segEnd;
        k += forward ? 1 : -1;
    }
    return to;
}

}  // namespace gloam
