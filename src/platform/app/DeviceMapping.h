#pragma once
// How the devices of a desktop or a phone feed the input model. Keys, mouse, game
// controller and fingers arrive as events (already converted to pixels with the origin
// bottom-left); they become raw keys, mouse state and touches, and the named virtual axes
// and buttons the game reads:
//
//   Horizontal, Vertical   A/D W/S, the arrow keys, the pad's left stick and d-pad
//   Mouse X, Mouse Y       mouse motion this frame (while the pointer is captured), the
//                          pad's right stick
//   Run                    the pad's left stick click (toggles running, as the RUN button)
//   RunHold                Shift, the pad's left shoulder (runs while held)
//   Crouch                 C or Ctrl, the pad's B or right stick click
//   Interact               E, the left mouse button, the pad's A
//   Pause                  Escape or P, the pad's Start
//   Inventory              Tab or I (frees the pointer for the inventory)
//   UI Up/Down/Left/Right  the arrow keys, W/S/A/D, the d-pad, the left stick pushed
//   Submit                 Enter, Space, E, the pad's A
//   Cancel                 Escape, Backspace, the pad's B and Back
//
// The keys and pad buttons of the actions of play (the move directions to Pause) are the
// player's bindings (Input::bindings(), defaults as above) and are looked up at each press;
// the interface's (UI ..., Submit, Cancel) and Escape as Pause are fixed. While the input
// model captures a press for a binding, presses go to it instead of doing anything.
//
// In touch mode the mouse acts as finger 0 and writes no mouse axes or buttons, so the
// on-screen controls own the look axes. Axes are written only when their device value
// changes, so a value set by on-screen controls or an input script stays until a device
// moves. Every device reports its use to the input model's mode: a finger makes it Touch,
// keys, the mouse and the pads make it Desktop. Nothing here needs a window, so tests drive
// it directly.

#include "platform/core/Types.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace gloam {

class Input;

enum class FingerPhase { Down, Move, Up };

class DeviceMapping {
public:
    static constexpr int kMaxFingers = 10;
    // Mouse motion in pixels to the look axes, as desktop games scale it.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    // Full right-stick deflection turns like a mouse moving this many axis units a second.
    static constexpr float kStickLookPerSecond = 60.0f;
    static constexpr float kStickDeadZone = 0.2f;

    // What a key or pad button does: one of the move directions or a named button.
    enum Action : uint8_t {
        MoveLeft, MoveRight, MoveBack, MoveForward,  // the move axes
        Run, RunHold, Crouch, Interact, Pause, Inventory,
        NavUp, NavDown, NavLeft, NavRight, Submit, Cancel,
        ActionCount
    };
    // Keys and pad buttons held down at once that are followed.
    static constexpr int kMaxHeld = 32;
    // The left stick pushed this far is one step of interface navigation; it must come
    // back under kStickNavRelease before the next.
    static constexpr float kStickNavPress = 0.6f;
    static constexpr float kStickNavRelease = 0.4f;

    explicit DeviceMapping(bool touchMode = false);
    bool touchMode() const { return m_touchMode; }

    // A keyboard key by the name SDL gives it ("W", "Left Shift", "Escape", "Space").
    void key(Input& in, std::string_view name, bool down);
    // Button 0 is the left (primary) one, 1 the right, 2 the middle.
    void mouseButton(Input& in, int button, bool down, Vec2 pixel);
    // The pointer moved to `pixel`; `delta` is the motion in pixels, y up (relative mode
    // reports motion without a meaningful position).
    void mouseMotion(Input& in, Vec2 pixel, Vec2 delta);
    // Game-controller buttons and axes by SDL's names ("a", "start", "dpup"; "leftx",
    // "righty"). Stick values are -1..1 with y down, as SDL reports them.
    void padButton(Input& in, std::string_view name, bool down);
    void padAxis(Input& in, std::string_view name, float value);
    // Releases everything the pads hold (the last pad was unplugged).
    void padsGone(Input& in);
    // A finger of a touch screen, by the device's finger id.
    void finger(Input& in, int64_t deviceFinger, FingerPhase phase, Vec2 pixel);
    // Releases every held key, button and finger (the window lost focus).
    void releaseAll(Input& in);

    // Mouse motion turns the view only while the pointer is captured (the window says so);
    // a free pointer moves over the interface without turning it.
    void setMouseLooks(bool on) { m_mouseLooks = on; }
    bool mouseLooks() const { return m_mouseLooks; }

    // After the frame's events: writes the axes whose device value changed. `dt` is the
    // real length of the frame in seconds (the right stick turns at a rate).
    void endFrame(Input& in, float dt);

    // The finger id a device finger is known by, or -1.
    int fingerSlot(int64_t deviceFinger) const;

private:
    enum class SourceKind : uint8_t { Key, Pad };
    // A key or pad button held down, by the name the device gave it, and the actions its
    // press started.
    struct HeldSource {
        static constexpr size_t kNameRoom = 40;
        bool used = false;
        SourceKind kind = SourceKind::Key;
        std::array<char, kNameRoom> name{};
        uint32_t actions = 0;
    };
    void press(Input& in, Action action);
    void release(Input& in, Action action);
    void setHeld(Input& in, bool& held, Action action, bool down);
    HeldSource* findHeld(SourceKind kind, std::string_view name);
    void sourceDown(Input& in, SourceKind kind, std::string_view name, uint32_t actions);
    void sourceUp(Input& in, HeldSource& held);
    bool usable(Vec2 v, const char* what);
    bool usable(float v, const char* what);
    int allocateFinger(int64_t deviceFinger);

    bool m_touchMode;
    std::array<HeldSource, kMaxHeld> m_held{};
    bool m_mouseInteractHeld = false;
    bool m_mouseLooks = true;
    std::array<bool, 4> m_stickNavHeld{};  // up, down, left, right
    bool m_mouseFingerDown = false;
    std::array<int, ActionCount> m_actionHolds{};
    Vec2 m_leftStick{0.0f}, m_rightStick{0.0f};
    Vec2 m_mouseDelta{0.0f};
    // Last values written, so an axis is written only when its device value changes.
    float m_lastHorizontal = 0, m_lastVertical = 0, m_lastMouseX = 0, m_lastMouseY = 0;
    struct Finger {
        int64_t device = 0;
        bool used = false;
        bool lifted = false;  // an id is not reused within the frame its finger was lifted
    };
    std::array<Finger, kMaxFingers> m_fingers{};
    bool m_reportedBadValue = false;
    bool m_reportedTooManyFingers = false;
};

}  // namespace gloam
