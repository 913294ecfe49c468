#pragma once
// A state animator: named parameters (bool, int, float) that the game writes, states that
// each may play a clip, and transitions between states on conditions over the parameters.
// One state plays at a time; a transition switches at once, or with a `duration` cross-fades
// from the state it leaves (which plays on, fading out) to the new one. A state's speed may
// follow a float parameter (`speedParameter`: a walk cycle kept in step with the walking
// speed). It runs on the scaled frame time; a disabled animator holds its objects and its
// state where they are (parameters can still be written).
//
//   - StateAnimator:
//       parameters: [{name: Run, bool: false}, {name: MoveSpeed, float: 0}, {name: ActionId, int: 0}]
//       states:
//         - {name: Idle, clip: MonsterIdle}
//         - {name: Walk, clip: MonsterWalk, speed: 0.8, speedParameter: MoveSpeed}
//         - {name: Off, clip: LeverOff, loop: false}
//       transitions:
//         - {from: Idle, to: Walk, duration: 0.3, conditions: [{parameter: MoveSpeed, mode: Greater, threshold: 0.1}]}
//         - {from: Any, to: Off, conditions: [{parameter: Apagado, mode: If}]}
//
// Float parameters can be written damped: setFloat(name, value, dampTime, deltaTime) moves
// the parameter toward the value with critically damped smoothing over that frame time.

#include "platform/animation/AnimationRig.h"
#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

enum class ParameterType { Float, Int, Bool };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;
    // Run-time state of damped writes.
    float velocity = 0;
    bool reportedBadInput = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
GLOAM_ENUM_NAMES(ConditionMode, {"If", static_cast<int>(ConditionMode::If)}, {"IfNot", static_cast<int>(ConditionMode::IfNot)},
                 {"Greater", static_cast<int>(ConditionMode::Greater)}, {"Less", static_cast<int>(ConditionMode::Less)},
                 {"Equals", static_cast<int>(ConditionMode::Equals)}, {"NotEqual", static_cast<int>(ConditionMode::NotEqual)})

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    GLOAM_RECORD(TransitionCondition);
};

struct AnimatorState {
    std::string name;
    AnimationClip* clip = nullptr;  // a state may play nothing
    float speed = 1;
    bool loop = true;  // false: the clip plays once and holds its last pose
    std::string speedParameter;  // a float parameter the speed is multiplied by; empty: none
    GLOAM_RECORD(AnimatorState);
};

struct AnimatorTransition {
    std::string from;  // a state's name, or "Any"
    std::string to;
    std::vector<TransitionCondition> conditions;  // all must hold
    float exitTime = -1;  // 0..1: only once the state's clip has played this share of its length
    float duration = 0;   // seconds of cross-fade; 0 switches at once
    GLOAM_RECORD(AnimatorTransition);
};

class StateAnimator : public Component {
    GLOAM_COMPONENT(StateAnimator)
public:
    static constexpr std::string_view kAnyState = "Any";

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
    std::vector<AnimationEventBinding> events;

    void awake() override;
    void update() override;

    // Writes create a parameter of that kind when the name is new. A write of the wrong kind
    // to an existing parameter, or of a value that is not finite, is refused with a log line.
    void setBool(std::string_view name, bool value);
    void setInt(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
    // Unknown names read false / 0 (logged once).
    bool getBool(std::string_view name) const;
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Jumps to the state at its start.
    void play(std::string_view stateName);
    // For scene events, which pass one word: switch a bool parameter on or off by name.
    void setTrue(std::string_view name) { setBool(name, true); }
    void setFalse(std::string_view name) { setBool(name, false); }
    const std::string& currentState() const { return m_stateName; }
    // Seconds the current state has played (scaled by its speed).
    double stateTime() const { return m_stateTime; }
    // The state being faded out and the share the current one has reached (1: no fade).
    const std::string& fadingState() const { return m_fromName; }
    float fadeWeight() const { return m_fromState < 0 ? 1.0f : m_fade; }

private:
    // The parameter, or nullptr after a log line (once per unknown name).
    const AnimatorParameter* param(std::string_view name) const;
    AnimatorParameter* writable(std::string_view name, ParameterType type);
    bool holds(const TransitionCondition& c) const;
    int stateIndex(std::string_view name) const;
    void enter(int index);
    // Cross-fades from the current state to `index` over `duration` seconds.
    void fadeTo(int index, float duration);
    // The state's playing speed now (its speed times its speed parameter).
    double speedOf(const AnimatorState& s) const;
    void ensureBound();
    // Logs the message the first time this kind of problem meets this name.
    template <class Message>
    void reportOnce(char kind, std::string_view name, Message&& message) const;

    int m_state = -1;
    std::string m_stateName;
    double m_stateTime = 0;
    int m_fromState = -1;  // the state fading out, or -1
    std::string m_fromName;
    double m_fromTime = 0;
    float m_fade = 1;        // 0..1
    float m_fadeLength = 0;  // seconds
    std::vector<AnimationClip*> m_boundClips;  // each state's clip, as last bound
    AnimationRig m_rig;
    bool m_bound = false;
    std::vector<const ClipEvent*> m_passed;
    mutable std::vector<std::string> m_reported;
};

}  // namespace gloam
