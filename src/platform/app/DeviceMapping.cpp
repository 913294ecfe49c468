/*
 * Turns device events into calls on Input, with a count of holders per action so that several
 * keys, pad buttons, the left mouse button and the stick can share one action. A key or pad press
 * looks up a mask of actions and keeps it in a slot of m_held; the release undoes that stored
 * mask. Named buttons change at once, while stick positions and mouse motion wait in members until
 * endFrame turns them into axes and frees the lifted finger slots. So endFrame has to follow the
 * events of each frame, or mouse motion piles up and finger slots run out.
 */
#include "platform/app/DeviceMapping.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace gloam {
namespace {

using Action = DeviceMapping::Action;

// One row of a fixed table. A name may stand in several rows, one for each action it starts, as
// Escape does for Cancel and Pause.
struct Binding {
    std::string_view name;
    Action action;
};

// The virtual button of each action, in the order of DeviceMapping::Action (the move
// directions have none: they add up to the move axes).
constexpr std::string_view kButtonNames[] = {"",          "",        "",        "",         "Run",
                                             "RunHold",   "Crouch",  "Interact", "Pause",   "Inventory",
                                             "UI Up",     "UI Down", "UI Left", "UI Right", "Submit",
                                             "Cancel"};
// Catches a missing or extra name, but not two swapped ones: press and release index this table by
// the enum value, so the order has to be kept by hand.
static_assert(std::size(kButtonNames) == DeviceMapping::ActionCount);

// The keys of the interface, which the player's bindings leave alone (names as
// InputBindings::canonical gives them). A key may do several things: the arrows move the
// player in play and the focus in menus.
constexpr Binding kFixedKeys[] = {
    {"Up", Action::NavUp},       {"W", Action::NavUp},          {"Down", Action::NavDown},    {"S", Action::NavDown},
    {"Left", Action::NavLeft},   {"A", Action::NavLeft},        {"Right", Action::NavRight},  {"D", Action::NavRight},
    {"Return", Action::Submit},  {"Space", Action::Submit},     {"E", Action::Submit},        {"Escape", Action::Cancel},
    {"Backspace", Action::Cancel}, {"Escape", Action::Pause},
};
// Game-controller buttons of the interface, by SDL's names.
constexpr Binding kFixedPadButtons[] = {
    {"dpup", Action::NavUp},   {"dpdown", Action::NavDown}, {"dpleft", Action::NavLeft}, {"dpright", Action::NavRight},
    {"a", Action::Submit},     {"b", Action::Cancel},       {"back", Action::Cancel},
};

// The action of each bindable one, in the order of InputBindings::Action.
constexpr Action kBoundActions[] = {Action::MoveForward, Action::MoveBack, Action::MoveLeft, Action::MoveRight,
                                    Action::RunHold,     Action::Run,      Action::Crouch,   Action::Interact,
                                    Action::Inventory,   Action::Pause};
// Checks the length only. The position carries the meaning: entry i belongs to bit i of the mask
// that boundActions receives.
static_assert(std::size(kBoundActions) == InputBindings::kActions);

// Collects the matching rows into a mask with bit n set for action n. "Escape" matches two rows
// and gives (1 << Cancel) | (1 << Pause); a name in no row gives 0.
uint32_t fixedActions(std::span<const Binding> table, std::string_view name) {
    uint32_t mask = 0;
    for (const Binding& b : table)
        if (b.name == name) mask |= 1u << b.action;
    return mask;
}

// Translates a mask in the order of InputBindings::Action to one in the order of
// DeviceMapping::Action, so it can be joined with the result of fixedActions. Bit 0 comes out as
// bit 3, MoveForward.
uint32_t boundActions(uint32_t bindingMask) {
    uint32_t mask = 0;
    for (int i = 0; i < InputBindings::kActions; ++i)
        if (bindingMask & (1u << i)) mask |= 1u << kBoundActions[i];
    return mask;
}

// The mouse's own finger in touch mode; no touch screen reports this id.
constexpr int64_t kMouseFinger = std::numeric_limits<int64_t>::min();
// Positions and motions beyond this many pixels are no real device reading.
constexpr float kMaxPixels = 1.0e6f;

// Rescales the length so that the output starts from 0 at the edge of the dead zone instead of
// jumping to 0.2, and keeps the direction. A stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5. A
// corner reading of (1, 1) is cut to length 1, about (0.71, 0.71). The early return also keeps a
// centred stick from dividing by zero.
Vec2 deadZone(Vec2 stick) {
    const float len = glm::length(stick);
    if (len <= DeviceMapping::kStickDeadZone) return Vec2(0.0f);
    const float scaled = std::min(1.0f, (len - DeviceMapping::kStickDeadZone) / (1.0f - DeviceMapping::kStickDeadZone));
    return stick * (scaled / len);
}

}  // namespace

DeviceMapping::DeviceMapping(bool touchMode) : m_touchMode(touchMode) {}

// Rejects NaN, infinities and huge values before they reach a position or an axis sum. The flag is
// shared by all kinds of reading, so one bad device can't fill the log.
bool DeviceMapping::usable(float v, const char* what) {
    if (std::isfinite(v) && std::abs(v) <= kMaxPixels) return true;
    if (!m_reportedBadValue) {
        log::warn("input", "a device reported {} for {}; ignored (later bad readings are not logged)", v, what);
        m_reportedBadValue = true;
    }
    return false;
}

bool DeviceMapping::usable(Vec2 v, const char* what) { return usable(v.x, what) && usable(v.y, what); }

// Only the first holder presses the virtual button; later ones just raise the count. Actions
// before Run are the move directions, which have no button: endFrame reads their counts instead.
void DeviceMapping::press(Input& in, Action action) {
    if (m_actionHolds[action]++ == 0 && action >= Run) in.pressButton(kButtonNames[action]);
}

// The button goes up when the last holder lets go. With Space and Return both down, releasing one
// leaves Submit pressed. The zero check keeps an unmatched release from driving the count
// negative, which would swallow a later press.
void DeviceMapping::release(Input& in, Action action) {
    if (m_actionHolds[action] == 0) return;
    if (--m_actionHolds[action] == 0 && action >= Run) in.releaseButton(kButtonNames[action]);
}

// For sources with a single action and a flag of their own, the left mouse button and the four
// stick directions, which take no slot in m_held.
void DeviceMapping::setHeld(Input& in, bool& held, Action action, bool down) {
    if (held == down) return;  // repeats and doubled events change nothing
    held = down;
    if (down) press(in, action);
    else release(in, action);
}

// The kind is part of the match, so a key and a pad button of the same name are held separately.
DeviceMapping::HeldSource* DeviceMapping::findHeld(SourceKind kind, std::string_view name) {
    for (HeldSource& h : m_held)
        if (h.used && h.kind == kind && std::string_view(h.name.data()) == name) return &h;
    return nullptr;
}

void DeviceMapping::sourceDown(Input& in, SourceKind kind, std::string_view name, uint32_t actions) {
    // A key that repeats while held must not count as a second holder, since only one release will
    // follow.
    if (findHeld(kind, name)) return;
    // The stored name needs room for its terminator, so 39 characters is the longest accepted.
    if (name.size() >= HeldSource::kNameRoom) {
        log::warn("input", "a device named a key or button of {} characters; ignored", name.size());
        return;
    }
    // Takes the first free slot. With all kMaxHeld slots in use the press starts no action, and
    // its release later finds no slot to undo.
    for (HeldSource& h : m_held) {
        if (h.used) continue;
        h.used = true;
        h.kind = kind;
        std::copy(name.begin(), name.end(), h.name.begin());
        h.name[name.size()] = '\0';
        // What the source does is fixed at its press: a binding changed while it is held
        // still releases what it pressed.
        h.actions = actions;
        for (int a = 0; a < ActionCount; ++a)
            if (actions & (1u << a)) press(in, static_cast<Action>(a));
        return;
    }
}

// Uses the mask stored at the press, not the current bindings, then empties the slot for the next
// source.
void DeviceMapping::sourceUp(Input& in, HeldSource& h) {
    for (int a = 0; a < ActionCount; ++a)
        if (h.actions & (1u << a)) release(in, static_cast<Action>(a));
    h = {};
}

void DeviceMapping::key(Input& in, std::string_view name, bool down) {
    if (name.empty()) return;
    in.useMode(InputMode::Desktop);
    // Only presses are captured. A release still passes, so a key held since before the capture
    // began can let go of its actions.
    if (down && in.capturingBinding()) {
        in.offerBindingPress(InputBindings::Device::Key, name);
        return;
    }
    in.setKey(name, down);
    if (!down) {
        if (HeldSource* h = findHeld(SourceKind::Key, name)) sourceUp(in, *h);
        return;
    }
    // Actions are looked up by the canonical name, but the slot keeps the device's own name, which
    // is what the release above searches for.
    const std::string_view key = InputBindings::canonical(name);
    sourceDown(in, SourceKind::Key, name,
               fixedActions(kFixedKeys, key) | boundActions(in.bindings().actionsOf(InputBindings::Device::Key, key)));
}

void DeviceMapping::mouseButton(Input& in, int button, bool down, Vec2 pixel) {
    const bool positioned = usable(pixel, "the mouse position");
    if (m_touchMode) {
        if (button != 0 || !positioned) return;
        // The comparison drops a doubled press or release. The mouse takes the lowest free slot
        // like other fingers, so it can be used beside real touches.
        if (down != m_mouseFingerDown) finger(in, kMouseFinger, down ? FingerPhase::Down : FingerPhase::Up, pixel);
        m_mouseFingerDown = down;
        return;
    }
    in.useMode(InputMode::Desktop);
    if (positioned) in.setMousePosition(pixel);
    in.setMouseButton(button, down);
    // During a capture a press counts as not down, so the click doesn't also interact; a release
    // always gets through.
    if (button == 0) setHeld(in, m_mouseInteractHeld, Interact, down && !in.capturingBinding());
}

void DeviceMapping::mouseMotion(Input& in, Vec2 pixel, Vec2 delta) {
    if (usable(pixel, "the mouse position")) {
        in.setMousePosition(pixel);
        // Without the button held there is no finger to move, and passing the motion on would
        // start a touch from mere hovering.
        if (m_touchMode && m_mouseFingerDown) finger(in, kMouseFinger, FingerPhase::Move, pixel);
    }
    if (m_touchMode || !usable(delta, "the mouse motion")) return;
    if (delta != Vec2(0.0f)) in.useMode(InputMode::Desktop);
    if (!m_mouseLooks) return;
    in.addMouseMotion(delta);
    // Several motion events may arrive in one frame; they add up here until endFrame reads and
    // clears the sum.
    m_mouseDelta += delta;
}

void DeviceMapping::padButton(Input& in, std::string_view name, bool down) {
    in.useMode(InputMode::Desktop);
    if (down && in.capturingBinding()) {
        in.offerBindingPress(InputBindings::Device::Pad, name);
        return;
    }
    if (!down) {
        if (HeldSource* h = findHeld(SourceKind::Pad, name)) sourceUp(in, *h);
        return;
    }
    sourceDown(in, SourceKind::Pad, name,
               fixedActions(kFixedPadButtons, name) | boundActions(in.bindings().actionsOf(InputBindings::Device::Pad, name)));
}

void DeviceMapping::padAxis(Input& in, std::string_view name, float value) {
    if (!usable(value, "a controller axis")) return;
    value = std::clamp(value, -1.0f, 1.0f);
    // A worn stick resting at 0.1 must not pull the mode away from touch, so only a value beyond
    // the dead zone counts as use.
    if (std::abs(value) > kStickDeadZone) in.useMode(InputMode::Desktop);
    if (name == "leftx") m_leftStick.x = value;
    else if (name == "lefty") m_leftStick.y = value;
    else if (name == "rightx") m_rightStick.x = value;
    else if (name == "righty") m_rightStick.y = value;
}

// No release events come from an unplugged pad, so its buttons and stick directions are let go
// here. The centred sticks reach the axes at the next endFrame.
void DeviceMapping::padsGone(Input& in) {
    for (HeldSource& h : m_held)
        if (h.used && h.kind == SourceKind::Pad) sourceUp(in, h);
    for (int d = 0; d < 4; ++d) setHeld(in, m_stickNavHeld[static_cast<size_t>(d)], static_cast<Action>(NavUp + d), false);
    m_leftStick = m_rightStick = Vec2(0.0f);
}

// Skips lifted fingers, so a device finger that comes down again in the same frame gets a new slot
// instead of reviving the old touch.
int DeviceMapping::fingerSlot(int64_t deviceFinger) const {
    for (int i = 0; i < kMaxFingers; ++i)
        if (m_fingers[i].used && !m_fingers[i].lifted && m_fingers[i].device == deviceFinger) return i;
    return -1;
}

// Lowest free slot, or -1 when all are taken. A slot lifted this frame still counts as used until
// endFrame.
int DeviceMapping::allocateFinger(int64_t deviceFinger) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (!m_fingers[i].used) {
            m_fingers[i] = {deviceFinger, true, false};
            return i;
        }
    if (!m_reportedTooManyFingers) {
        log::warn("input", "more than {} fingers on the screen; the extra ones are ignored", kMaxFingers);
        m_reportedTooManyFingers = true;
    }
    return -1;
}

void DeviceMapping::finger(Input& in, int64_t deviceFinger, FingerPhase phase, Vec2 pixel) {
    if (!usable(pixel, "a finger position")) return;
    if (phase == FingerPhase::Down) in.useMode(InputMode::Touch);
    int slot = fingerSlot(deviceFinger);
    switch (phase) {
        case FingerPhase::Down:
            if (slot < 0) slot = allocateFinger(deviceFinger);
            if (slot >= 0) in.touchDown(slot, pixel);
            break;
        case FingerPhase::Move:
            // A move without a down (the finger came from outside the window) starts a touch.
            if (slot >= 0) {
                in.touchMove(slot, pixel);
            } else if ((slot = allocateFinger(deviceFinger)) >= 0) {
                in.touchDown(slot, pixel);
            }
            break;
        case FingerPhase::Up:
            if (slot < 0) return;
            in.touchUp(slot, pixel);
            m_fingers[slot].lifted = true;
            break;
    }
}

void DeviceMapping::releaseAll(Input& in) {
    for (HeldSource& h : m_held)
        if (h.used && h.kind == SourceKind::Key) {
            // Has to come before sourceUp, which clears the slot and with it the name.
            in.setKey(h.name.data(), false);
            sourceUp(in, h);
        }
    padsGone(in);
    for (int b = 0; b < 3; ++b) in.setMouseButton(b, false);
    setHeld(in, m_mouseInteractHeld, Interact, false);
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!m_fingers[i].used || m_fingers[i].lifted) continue;
        // There is no device event to give a position, so the touch ends where the input model
        // last had it.
        Vec2 at(0.0f);
        for (const Touch& t : in.touches())
            if (t.fingerId == i) at = t.position;
        in.touchUp(i, at);
        m_fingers[i].lifted = true;
    }
    // The next mouse press can then start a new finger, and the late release of the old one
    // changes nothing.
    m_mouseFingerDown = false;
}

void DeviceMapping::endFrame(Input& in, float dt) {
    // A bad frame time becomes 0: the right stick then adds no turn, while mouse motion, which
    // doesn't depend on time, still counts.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    auto held = [&](Action a) { return m_actionHolds[a] > 0 ? 1.0f : 0.0f; };
    const Vec2 left = deadZone(m_leftStick);
    // Opposite keys cancel out, and a key together with the stick can't exceed full speed.
    const float horizontal = std::clamp(held(MoveRight) - held(MoveLeft) + left.x, -1.0f, 1.0f);
    const float vertical = std::clamp(held(MoveForward) - held(MoveBack) - left.y, -1.0f, 1.0f);
    if (horizontal != m_lastHorizontal) in.setAxis("Horizontal", horizontal);
    if (vertical != m_lastVertical) in.setAxis("Vertical", vertical);
    m_lastHorizontal = horizontal;
    m_lastVertical = vertical;

    // The left stick pushed along one direction is one navigation step (SDL's y is down).
    const float push[4] = {-left.y, left.y, -left.x, left.x};
    // Two thresholds keep a stick trembling near one of them from repeating steps. They apply
    // after the dead zone: straight up, a step starts beyond a raw 0.68 and ends at 0.52 or less.
    // A full diagonal holds two directions at once.
    for (size_t d = 0; d < 4; ++d) {
        bool& held = m_stickNavHeld[d];
        const bool now = held ? push[d] > kStickNavRelease : push[d] > kStickNavPress;
        setHeld(in, held, static_cast<Action>(NavUp + d), now);
    }

    if (!m_touchMode) {
        const Vec2 right = deadZone(m_rightStick);
        // 20 pixels of motion and a full right stick over 0.016 s give 2.0 + 0.96 = 2.96. A
        // following frame without input gives 0, which differs from the last value and so is
        // written, stopping the turn.
        const float mouseX = m_mouseDelta.x * kMouseAxisPerPixel + right.x * kStickLookPerSecond * dt;
        const float mouseY = m_mouseDelta.y * kMouseAxisPerPixel - right.y * kStickLookPerSecond * dt;
        if (mouseX != m_lastMouseX) in.setAxis("Mouse X", mouseX);
        if (mouseY != m_lastMouseY) in.setAxis("Mouse Y", mouseY);
        m_lastMouseX = mouseX;
        m_lastMouseY = mouseY;
    }
    m_mouseDelta = Vec2(0.0f);

    for (Finger& f : m_fingers)
        if (f.lifted) f = {};
}

}  // namespace gloam
