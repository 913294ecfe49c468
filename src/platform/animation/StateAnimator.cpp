/*
 * Plays one clip per named state and moves between states when conditions on named parameters
 * hold, cross-fading if the transition has a duration. Game code writes parameters; each update
 * then rebinds the rig if the clips changed, takes at most one transition, advances the playing
 * state and the one fading out, blends both into the rig, and fires the clip events that were
 * passed. States are held by index for speed and by name as well, so they can be found again when
 * the list changes. Mistakes in the setup are logged once each and playing goes on with a
 * fallback.
 */
#include "platform/animation/StateAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloam {

// A parameter is written with its kind as the key of its default: {name: Run, bool: false},
// {name: MoveSpeed, float: 0}, {name: ActionId, int: 0}.
template <>
struct Codec<AnimatorParameter> : ValueCodec {
    std::string kind() const override { return "animator parameter"; }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        auto& p = *static_cast<AnimatorParameter*>(v);
        if (!n.isMap()) {
            ctx.error(n, "expected a parameter: {name: Run, bool: false}, {name: Speed, float: 0} or {name: Id, int: 0}");
            return;
        }
        // Counts the kind keys seen, whether or not their values could be read. {name: Run, bool:
        // false, int: 3} counts two and is an error, as is a parameter with a name alone.
        int kinds = 0;
        for (const auto& [key, value] : n.entries()) {
            const std::string& k = key->scalar();
            if (k == "name") {
                codec::readString(*value, ctx, p.name);
            } else if (k == "bool") {
                ++kinds;
                p.type = ParameterType::Bool;
                codec::readBool(*value, ctx, p.boolValue);
            } else if (k == "int") {
                ++kinds;
                p.type = ParameterType::Int;
                codec::readInt(*value, ctx, p.intValue);
            } else if (k == "float") {
                ++kinds;
                p.type = ParameterType::Float;
                codec::readFloat(*value, ctx, p.floatValue);
            } else {
                ctx.error(*key, "a parameter has no key '" + k + "' (keys: name and one of bool, int, float)");
            }
        }
        if (p.name.empty()) ctx.error(n, "a parameter needs a name");
        if (kinds != 1) ctx.error(n, "a parameter has exactly one of bool:, int: or float: (its kind and default)");
    }
    void dump(const void* v, JsonWriter& out) const override {
        const auto& p = *static_cast<const AnimatorParameter*>(v);
        out.beginObject();
        out.key("name").value(p.name);
        // Only the value that matches the type is written, so the output has the one-kind form
        // that load accepts.
        switch (p.type) {
            case ParameterType::Bool: out.key("bool").value(p.boolValue); break;
            case ParameterType::Int: out.key("int").value(p.intValue); break;
            case ParameterType::Float: out.key("float").value(p.floatValue); break;
        }
        out.endObject();
    }
};

namespace {

const char* kindName(ParameterType t) {
    switch (t) {
        case ParameterType::Bool: return "bool";
        case ParameterType::Int: return "int";
        case ParameterType::Float: return "float";
    }
    return "?";
}

// Gives any parameter as a float, so conditions and getters can read across kinds. A true bool is
// 1, so both "Greater 0.5" and "Equals 1" hold for it.
float numeric(const AnimatorParameter& p) {
    switch (p.type) {
        case ParameterType::Bool: return p.boolValue ? 1.0f : 0.0f;
        case ParameterType::Int: return static_cast<float>(p.intValue);
        case ParameterType::Float: return p.floatValue;
    }
    return 0;
}

}  // namespace

void TransitionCondition::describe(RecordBuilder<TransitionCondition>& r) {
    r.field("parameter", &TransitionCondition::parameter);
    r.field("mode", &TransitionCondition::mode);
    r.field("threshold", &TransitionCondition::threshold);
}

void AnimatorState::describe(RecordBuilder<AnimatorState>& r) {
    r.field("name", &AnimatorState::name);
    r.field("clip", &AnimatorState::clip);
    r.field("speed", &AnimatorState::speed);
    r.field("speedParameter", &AnimatorState::speedParameter);
    r.field("loop", &AnimatorState::loop);
}

void AnimatorTransition::describe(RecordBuilder<AnimatorTransition>& r) {
    r.field("from", &AnimatorTransition::from);
    r.field("to", &AnimatorTransition::to);
    r.field("conditions", &AnimatorTransition::conditions);
    r.field("exitTime", &AnimatorTransition::exitTime);
    r.field("duration", &AnimatorTransition::duration);
}

template <class Message>
void StateAnimator::reportOnce(char kind, std::string_view name, Message&& message) const {
    for (const std::string& r : m_reported)
        if (r.size() == name.size() + 1 && r[0] == kind && std::string_view(r).substr(1) == name) return;
    std::string key(1, kind);
    key += name;
    m_reported.push_back(std::move(key));
    log::warn("animation", "StateAnimator on '{}': {}", sceneObject().path(), message());
}

// Checks the names that states and transitions refer to, so a misspelling shows up at the start
// and not only when a transition is due. Nothing found here stops the animator. Undeclared
// parameters share the letter 'c', so one used both as a speed and in conditions is logged once.
void StateAnimator::awake() {
    m_passed.reserve(16);
    for (const AnimatorState& s : states) {
        if (!std::isfinite(s.speed))
            reportOnce('v', s.name, [&] { return "state '" + s.name + "' has a speed that is not a number; it holds still"; });
        if (!s.speedParameter.empty() && !hasParameter(s.speedParameter))
            reportOnce('c', s.speedParameter, [&] {
                return "state '" + s.name + "' takes its speed from parameter '" + s.speedParameter +
                       "', which is not declared; it reads 0 until set";
            });
    }
    for (const AnimatorTransition& t : transitions) {
        if (t.from != kAnyState && stateIndex(t.from) < 0)
            reportOnce('f', t.from, [&] { return "a transition starts at '" + t.from + "', which is no state"; });
        if (stateIndex(t.to) < 0)
            reportOnce('t', t.to, [&] { return "a transition leads to '" + t.to + "', which is no state"; });
        for (const TransitionCondition& c : t.conditions)
            if (!hasParameter(c.parameter))
                reportOnce('c', c.parameter, [&] {
                    return "a transition reads parameter '" + c.parameter + "', which is not declared; it reads 0 until set";
                });
    }
    if (!defaultState.empty() && stateIndex(defaultState) < 0)
        reportOnce('d', defaultState, [&] { return "the default state '" + defaultState + "' is no state; the first state plays"; });
    if (!states.empty()) {
        const int d = stateIndex(defaultState);
        enter(d >= 0 ? d : 0);
    }
}

void StateAnimator::update() {
    // This has to come before m_state is used: when the state list has changed, the old indexes
    // may point at other states or past the end.
    ensureBound();
    if (states.empty()) return;
    // True when there was no state to enter in awake, or when the current state's name is gone
    // after a rebind.
    if (m_state < 0 || m_state >= static_cast<int>(states.size())) {
        const int d = stateIndex(defaultState);
        enter(d >= 0 ? d : 0);
    }

    // List order is priority: the first transition that passes every test is taken and the loop
    // ends. One without conditions or exit time passes at once.
    for (const AnimatorTransition& t : transitions) {
        // A transition to the current state is skipped. Otherwise one from any state would restart
        // its target on every update for as long as its conditions held.
        if (t.to == m_stateName || (t.from != kAnyState && t.from != m_stateName)) continue;
        if (t.exitTime >= 0) {
            const AnimatorState& s = states[static_cast<size_t>(m_state)];
            // Exit time is measured in clip lengths: 1.5 seconds into a 2 second clip is 0.75. A
            // state without a clip, or with one of no length, counts as played through once, so an
            // exit time up to 1 does not hold it.
            const double played = s.clip && s.clip->length > 0 ? m_stateTime / s.clip->length : 1.0;
            if (played < t.exitTime) continue;
        }
        if (!std::all_of(t.conditions.begin(), t.conditions.end(), [&](const TransitionCondition& c) { return holds(c); }))
            continue;
        const int to = stateIndex(t.to);
        // A target that does not exist is passed over, and later transitions still get their
        // chance.
        if (to < 0) continue;
        if (t.duration > 0 && std::isfinite(t.duration)) fadeTo(to, t.duration);
        else enter(to);
        break;
    }

    const double dt = runtime().time().deltaTime;
    // Looked up after the transitions, so a state entered in this update already advances by this
    // frame's time.
    const AnimatorState& s = states[static_cast<size_t>(m_state)];
    const WrapMode wrap = s.loop ? WrapMode::Loop : WrapMode::Clamp;
    // Cleared even when the state has no clip, or the events of the last update would fire again.
    m_passed.clear();
    if (s.clip) {
        const double step = dt * speedOf(s);
        if (step != 0) m_stateTime = passEvents(*s.clip, wrap, m_stateTime, m_stateTime + step, m_passed);
    }
    // The state fading out plays on beside it, its events unheard.
    const AnimatorState* from = m_fromState >= 0 ? &states[static_cast<size_t>(m_fromState)] : nullptr;
    if (from) {
        m_fromTime += dt * speedOf(*from);
        // m_fade is the share of the new state. The length is above zero, since update starts a
        // fade only for such a duration. At 0.2 seconds and frames of 0.05 the share grows by a
        // quarter each update.
        m_fade = std::min(1.0f, m_fade + static_cast<float>(dt) / m_fadeLength);
    }
    const float weight = from ? m_fade : 1.0f;
    m_rig.begin();
    if (from && from->clip) {
        const WrapMode fromWrap = from->loop ? WrapMode::Loop : WrapMode::Clamp;
        // The rig was bound with one clip per state in list order, so the state's index also names
        // its clip here. The two weights add up to 1.
        m_rig.add(static_cast<size_t>(m_fromState), from->clip->localTime(m_fromTime, fromWrap), 1.0f - weight);
    }
    if (s.clip) m_rig.add(static_cast<size_t>(m_state), s.clip->localTime(m_stateTime, wrap), weight);
    m_rig.apply();
    // The fade is closed only after the pose is applied, because this update still needed the old
    // state. From the next one on, the current state has full weight.
    if (from && m_fade >= 1.0f) {
        m_fromState = -1;
        m_fromName.clear();
    }
    // Events fire last, when the pose is applied and the fade settled, so a listener that calls
    // play changes the state for the next update and not halfway through this one.
    for (const ClipEvent* e : m_passed) m_rig.fire(*this, events, *e);
}

void StateAnimator::setBool(std::string_view name, bool value) {
    if (AnimatorParameter* p = writable(name, ParameterType::Bool)) p->boolValue = value;
}

void StateAnimator::setInt(std::string_view name, int value) {
    if (AnimatorParameter* p = writable(name, ParameterType::Int)) p->intValue = value;
}

void StateAnimator::setFloat(std::string_view name, float value) { setFloat(name, value, 0.0f, 0.0f); }

void StateAnimator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    AnimatorParameter* p = writable(name, ParameterType::Float);
    if (!p) return;
    // One NaN let through would stay in the value and velocity of the spring for good. Such a
    // write is refused and logged once; the next good write arms the warning again.
    if (!std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime) || deltaTime < 0) {
        if (!p->reportedBadInput)
            log::warn("animation", "StateAnimator on '{}': float '{}' write refused (value {}, damp {}, frame time {}); it stays {}",
                      sceneObject().path(), name, value, dampTime, deltaTime, p->floatValue);
        p->reportedBadInput = true;
        return;
    }
    p->reportedBadInput = false;
    // Without damping the value is set directly. The velocity is dropped too, so a later damped
    // write does not start with old momentum.
    if (dampTime <= 0) {
        p->floatValue = value;
        p->velocity = 0;
        return;
    }
    // Critically damped spring toward the value (the usual closed-form step), so the
    // parameter neither overshoots nor depends on how the time is cut into frames.
    const float omega = 2.0f / dampTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = p->floatValue - value;
    const float temp = (p->velocity + omega * change) * deltaTime;
    p->velocity = (p->velocity - omega * temp) * decay;
    p->floatValue = value + (change + temp) * decay;
}

bool StateAnimator::getBool(std::string_view name) const {
    const AnimatorParameter* p = param(name);
    return p && numeric(*p) != 0;
}

int StateAnimator::getInt(std::string_view name) const {
    const AnimatorParameter* p = param(name);
    if (!p) return 0;
    if (p->type == ParameterType::Int) return p->intValue;
    // A float parameter read as an int: cut towards zero, held within int (NaN reads as 0).
    const float v = numeric(*p);
    if (std::isnan(v)) return 0;
    // The clamp is done in double because a float cannot hold the largest int: it rounds up to
    // 2147483648, and casting that to int would be undefined. A value of -2.7 reads as -2.
    return static_cast<int>(std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float StateAnimator::getFloat(std::string_view name) const {
    const AnimatorParameter* p = param(name);
    return p ? numeric(*p) : 0.0f;
}

bool StateAnimator::hasParameter(std::string_view name) const {
    return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; });
}

void StateAnimator::play(std::string_view stateName) {
    const int i = stateIndex(stateName);
    if (i < 0) {
        reportOnce('s', stateName, [&] { return "no state '" + std::string(stateName) + "' to play"; });
        return;
    }
    enter(i);
}

const AnimatorParameter* StateAnimator::param(std::string_view name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    reportOnce('?', name, [&] { return "no parameter '" + std::string(name) + "'; it reads as 0"; });
    return nullptr;
}

// Finds the parameter to write, adding it when no parameter has that name; this is how an
// undeclared one comes to be set. An existing parameter keeps its kind, and a write of another
// kind gives null. Adding can move the list, so the pointer must not be kept past the next write.
AnimatorParameter* StateAnimator::writable(std::string_view name, ParameterType type) {
    for (AnimatorParameter& p : parameters) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        reportOnce('k', name, [&] {
            return "parameter '" + std::string(name) + "' is a " + kindName(p.type) + ", not a " + kindName(type) +
                   "; the write is refused";
        });
        return nullptr;
    }
    if (name.empty()) {
        reportOnce('e', name, [] { return std::string("a parameter write without a name is refused"); });
        return nullptr;
    }
    AnimatorParameter p;
    p.name = std::string(name);
    p.type = type;
    parameters.push_back(std::move(p));
    return &parameters.back();
}

// Looks through the list itself and not through param, so an undeclared parameter reads as 0
// without a further log line. If then fails and IfNot holds.
bool StateAnimator::holds(const TransitionCondition& c) const {
    const AnimatorParameter* p = nullptr;
    for (const AnimatorParameter& q : parameters)
        if (q.name == c.parameter) p = &q;
    const float v = p ? numeric(*p) : 0.0f;
    switch (c.mode) {
        case ConditionMode::If: return v != 0;
        case ConditionMode::IfNot: return v == 0;
        case ConditionMode::Greater: return v > c.threshold;
        case ConditionMode::Less: return v < c.threshold;
        case ConditionMode::Equals: return v == c.threshold;
        case ConditionMode::NotEqual: return v != c.threshold;
    }
    return false;
}

int StateAnimator::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Switches at once, dropping any fade in progress. A state with negative speed starts at the end
// of its clip, so that it has something to play backwards through. The index must be valid.
void StateAnimator::enter(int index) {
    m_state = index;
    const AnimatorState& s = states[static_cast<size_t>(index)];
    m_stateName = s.name;
    m_stateTime = s.clip && s.speed < 0 ? s.clip->length : 0.0;
    m_fromState = -1;
    m_fromName.clear();
    m_fade = 1;
}

void StateAnimator::fadeTo(int index, float duration) {
    // The times and indexes are copied first because enter overwrites them.
    const int from = m_state;
    const double fromTime = m_stateTime;
    // Fading out of a fade: the state that had the larger share goes on fading out.
    const bool keepOlder = m_fromState >= 0 && m_fade < 0.5f;
    const int older = m_fromState;
    const double olderTime = m_fromTime;
    enter(index);
    m_fromState = keepOlder ? older : from;
    m_fromTime = keepOlder ? olderTime : fromTime;
    // A state cannot fade against itself. It simply plays from its start, at the full weight that
    // enter has set.
    if (m_fromState == m_state) {
        m_fromState = -1;
        return;
    }
    m_fromName = states[static_cast<size_t>(m_fromState)].name;
    m_fade = 0;
    m_fadeLength = duration;
}

// The state's own speed times its parameter, if it names one: 1.5 with a parameter at 2 plays at
// 3. A factor of 0, or one that is not finite, holds the state still.
double StateAnimator::speedOf(const AnimatorState& s) const {
    if (!std::isfinite(s.speed)) return 0.0;
    double speed = s.speed;
    if (!s.speedParameter.empty()) {
        const float factor = getFloat(s.speedParameter);
        speed *= std::isfinite(factor) ? factor : 0.0f;
    }
    return speed;
}

void StateAnimator::ensureBound() {
    // Compares the clips in order with those last bound, so the usual update costs one pass over
    // the list and binds nothing.
    const bool same = m_bound && m_boundClips.size() == states.size() &&
                      std::equal(states.begin(), states.end(), m_boundClips.begin(),
                                 [](const AnimatorState& s, const AnimationClip* c) { return s.clip == c; });
    if (same) return;
    m_boundClips.clear();
    for (const AnimatorState& s : states) m_boundClips.push_back(s.clip);
    m_rig.bind(*this, m_boundClips);
    m_bound = true;
    // The states changed under the current one: find it again by name.
    if (m_state >= 0) m_state = stateIndex(m_stateName);
    // If the state fading out is gone this becomes -1, which ends the fade and gives the current
    // state full weight.
    if (m_fromState >= 0) m_fromState = stateIndex(m_fromName);
}

GLOAM_COMPONENT_BEGIN(StateAnimator)
    t.field("parameters", &StateAnimator::parameters);
    t.field("states", &StateAnimator::states);
    t.field("transitions", &StateAnimator::transitions);
    t.field("defaultState", &StateAnimator::defaultState);
    t.field("events", &StateAnimator::events);
    // The current and fading states are registered by name, since an index would mean another
    // state once the list is reordered.
    t.state("m_stateName", &StateAnimator::m_stateName);
    t.state("m_stateTime", &StateAnimator::m_stateTime);
    t.state("m_fromName", &StateAnimator::m_fromName);
    t.state("m_fade", &StateAnimator::m_fade);
    t.op("Play", &StateAnimator::play);
    t.op("SetTrue", &StateAnimator::setTrue);
    t.op("SetFalse", &StateAnimator::setFalse);
GLOAM_COMPONENT_END

}  // namespace gloam
