/*
 * Plays named clips by keeping one ClipState per clip and handing weighted samples to an
 * AnimationRig. Calls such as play(), crossFade() and stop() only change those states; update()
 * then moves them on each frame in a fixed order: fade, advance the time, sample, apply the blend,
 * fire the events passed. ensureBound() runs ahead of both and rebuilds the states when the clip
 * fields have changed. It keeps m_states in the order of the clips given to the rig, because a
 * state's index is also its clip index there.
 */
#include "platform/animation/ClipAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gloam {

// The clip pointer, targetWeight and fadeRate are left out, so a record shows the present weight
// but not where a fade is heading.
void ClipState::describe(RecordBuilder<ClipState>& r) {
    r.field("name", &ClipState::name);
    r.field("length", &ClipState::length);
    r.field("speed", &ClipState::speed);
    r.field("time", &ClipState::time);
    r.field("weight", &ClipState::weight);
    r.field("playing", &ClipState::playing);
}

void ClipAnimator::onEnable() {
    m_passed.reserve(16);
    // A clip still playing from before blocks the default one, since play() would stop it.
    if (playAutomatically && clip && !isPlaying()) play(clip->name());
}

void ClipAnimator::update() {
    ensureBound();
    const float dt = runtime().time().deltaTime;
    m_passed.clear();
    m_rig.begin();
    for (size_t i = 0; i < m_states.size(); ++i) {
        ClipState& s = m_states[i];
        if (!s.playing) continue;
        if (s.fadeRate != 0) {
            s.weight += s.fadeRate * dt;
            // The sign of the rate tells which side of the target counts as arrived; a long frame
            // that overshoots is set back to the target exactly.
            if ((s.fadeRate > 0 && s.weight >= s.targetWeight) || (s.fadeRate < 0 && s.weight <= s.targetWeight)) {
                s.weight = s.targetWeight;
                s.fadeRate = 0;
            }
            // A finished fade-out ends the clip before it advances, so it adds no sample and no
            // events this frame.
            if (s.weight <= 0 && s.targetWeight <= 0) {
                s.playing = false;
                s.weight = 0;
                continue;
            }
        }
        const double step = static_cast<double>(dt) * s.speed;
        // With a paused game or a speed of 0 the time stands still, yet the clip is still sampled
        // below and keeps its share of the blend.
        if (step != 0) {
            // m_passed is shared by all clips of the frame, so this mark lets one clip drop its
            // own events and no others.
            const size_t before = m_passed.size();
            s.time = passEvents(*s.clip, s.time, s.time + step, m_passed);
            // A clip on its way out no longer speaks.
            if (s.targetWeight <= 0) m_passed.resize(before);
            // A Once clip ends at whichever end it runs toward. It is still added below, so its
            // end pose gets sampled in this last frame.
            if (s.clip->wrap == WrapMode::Once && (step > 0 ? s.time >= s.length : s.time <= 0)) s.playing = false;
        }
        m_rig.add(i, s.clip->localTime(s.time), s.weight);
    }
    if (moveObjects) {
        m_rig.apply();
        m_atRest = false;
    } else if (!m_atRest) {
        // Done once when moveObjects goes off; m_atRest keeps later frames from writing the
        // transforms again.
        m_rig.applyRest();
        m_atRest = true;
    }
    // Fired after the loop because a receiver may call play() or change the clips, which can
    // replace m_states while the loop still refers into it.
    for (const ClipEvent* e : m_passed) m_rig.fire(*this, events, *e);
}

void ClipAnimator::play(std::string_view name) {
    ensureBound();
    ClipState* s = require(name, "play");
    if (!s) return;
    for (ClipState& other : m_states)
        if (&other != s) {
            other.playing = false;
            other.weight = other.targetWeight = other.fadeRate = 0;
        }
    // Only a clip that stands still is rewound. One that was fading out keeps its time and gets
    // full weight back at once.
    if (!s->playing) start(*s);
    s->weight = s->targetWeight = 1;
    s->fadeRate = 0;
}

void ClipAnimator::crossFade(std::string_view name, float fadeLength) {
    // NaN would pass the test for <= 0 below and spoil the weights, and an infinite length would
    // give a rate of 0 that never arrives.
    if (!std::isfinite(fadeLength)) {
        log::warn("animation", "ClipAnimator on '{}': fade length {} refused; '{}' plays at once", sceneObject().path(),
                  fadeLength, name);
        fadeLength = 0;
    }
    if (fadeLength <= 0) {
        play(name);
        return;
    }
    ensureBound();
    ClipState* s = require(name, "cross-fade to");
    if (!s) return;
    // A clip already playing, perhaps on its way out, turns round from its present weight instead
    // of dropping to 0.
    if (!s->playing) {
        start(*s);
        s->weight = 0;
    }
    s->targetWeight = 1;
    // The rate is for a full 0 to 1 fade, so a partial one ends sooner: from weight 0.4 with
    // fadeLength 0.5 the rate is 2 a second and 1 is reached after 0.3 seconds.
    s->fadeRate = s->weight < 1 ? 1.0f / fadeLength : 0.0f;
    for (ClipState& other : m_states)
        if (&other != s && other.playing) {
            other.targetWeight = 0;
            other.fadeRate = -1.0f / fadeLength;
        }
}

// The times are left alone, so time() still tells where a clip stopped until start() sets it anew.
void ClipAnimator::stop() {
    ensureBound();
    for (ClipState& s : m_states) {
        s.playing = false;
        s.weight = s.targetWeight = s.fadeRate = 0;
    }
}

bool ClipAnimator::isPlaying() const {
    ensureBound();
    return std::any_of(m_states.begin(), m_states.end(), [](const ClipState& s) { return s.playing; });
}

bool ClipAnimator::isPlaying(std::string_view name) const {
    const ClipState* s = find(name);
    return s && s->playing;
}

float ClipAnimator::clipLength(std::string_view name) const {
    const ClipState* s = require(name, "measure");
    return s ? s->length : 0.0f;
}

float ClipAnimator::speed(std::string_view name) const {
    const ClipState* s = find(name);
    return s ? s->speed : 1.0f;
}

void ClipAnimator::setSpeed(std::string_view name, float speed) {
    ensureBound();
    ClipState* s = require(name, "set the speed of");
    if (!s) return;
    if (!std::isfinite(speed)) {
        log::warn("animation", "ClipAnimator on '{}': speed {} for '{}' refused; it stays {}", sceneObject().path(), speed,
                  name, s->speed);
        return;
    }
    if (std::abs(speed) > 100) {
        log::warn("animation", "ClipAnimator on '{}': speed {} for '{}' kept within -100..100", sceneObject().path(), speed,
                  name);
        speed = std::clamp(speed, -100.0f, 100.0f);
    }
    s->speed = speed;
}

double ClipAnimator::time(std::string_view name) const {
    const ClipState* s = find(name);
    return s ? s->time : 0.0;
}

float ClipAnimator::clipTime(std::string_view name) const {
    const ClipState* s = find(name);
    return s ? s->clip->localTime(s->time) : 0.0f;
}

void ClipAnimator::ensureBound() const {
    m_wanted.clear();
    for (AnimationClip* c : clips)
        if (c && std::find(m_wanted.begin(), m_wanted.end(), c) == m_wanted.end()) m_wanted.push_back(c);
    if (clip && std::find(m_wanted.begin(), m_wanted.end(), clip) == m_wanted.end()) m_wanted.push_back(clip);
    // m_bound makes the first bind happen even without clips, when both lists are empty and equal.
    // The comparison includes order, so reordering the clips binds again too.
    if (m_bound && m_wanted == m_boundClips) return;

    // The clips changed (or this is the first use): keep the state of the ones that stay.
    std::vector<ClipState> next;
    next.reserve(m_wanted.size());
    for (AnimationClip* c : m_wanted) {
        auto old = std::find_if(m_states.begin(), m_states.end(), [&](const ClipState& s) { return s.clip == c; });
        // A clip that stays keeps its time, speed and fade, and also the name and length read when
        // it was first bound.
        if (old != m_states.end()) {
            next.push_back(*old);
        } else {
            ClipState s;
            s.name = c->name();
            s.clip = c;
            s.length = c->length;
            next.push_back(std::move(s));
        }
    }
    m_states = std::move(next);
    m_boundClips = m_wanted;
    m_rig.bind(*this, m_boundClips);
    m_bound = true;
}

ClipState* ClipAnimator::find(std::string_view name) { return const_cast<ClipState*>(std::as_const(*this).find(name)); }

const ClipState* ClipAnimator::find(std::string_view name) const {
    ensureBound();
    // Of two clips with the same name the first in binding order is found; the other can't be
    // reached by name.
    for (const ClipState& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

ClipState* ClipAnimator::require(std::string_view name, const char* what) {
    return const_cast<ClipState*>(std::as_const(*this).require(name, what));
}

const ClipState* ClipAnimator::require(std::string_view name, const char* what) const {
    if (const ClipState* s = find(name)) return s;
    // The list holds names only, so a failed play() also silences a later clipLength() for the
    // same name.
    if (std::find(m_reportedNames.begin(), m_reportedNames.end(), name) != m_reportedNames.end()) return nullptr;
    m_reportedNames.emplace_back(name);
    std::string known;
    for (const ClipState& s : m_states) known += (known.empty() ? "" : ", ") + s.name;
    log::warn("animation", "ClipAnimator on '{}' has no clip '{}' to {} (clips: {})", sceneObject().path(), name, what,
              known.empty() ? "none" : known);
    return nullptr;
}

void ClipAnimator::start(ClipState& s) {
    s.playing = true;
    // A reversed clip starts at its end; from 0 a Once clip would stop in its first update. Set a
    // negative speed before playing for this to apply.
    s.time = s.speed < 0 ? s.length : 0.0;
}

GLOAM_COMPONENT_BEGIN(ClipAnimator)
    t.field("clips", &ClipAnimator::clips);
    t.field("clip", &ClipAnimator::clip);
    t.field("playAutomatically", &ClipAnimator::playAutomatically);
    t.field("events", &ClipAnimator::events);
    t.field("moveObjects", &ClipAnimator::moveObjects);
    t.state("m_states", &ClipAnimator::m_states);
    t.op("Play", &ClipAnimator::play);
    // A default argument is not part of a function's type, so this wrapper offers the fade as an
    // operation that takes just the name.
    t.op("CrossFade", &ClipAnimator::CrossFadeDefault);
    t.op("Stop", &ClipAnimator::stop);
GLOAM_COMPONENT_END

}  // namespace gloam
