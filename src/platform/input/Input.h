#pragma once
// The input model, filled by the device backends or by an input script and read by the
// game: the virtual axis registry (named axes and buttons), touches, the mouse, keys, the
// cursor lock, the input mode (touch or desktop) and the loss of the window's focus.

#include "platform/core/Types.h"
#include "platform/input/InputBindings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// How the player plays right now: Touch with the on-screen controls, Desktop with the
// keyboard, the mouse or a game controller.
enum class InputMode : uint8_t { Desktop, Touch };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};       // pixels, origin bottom-left
    Vec2 deltaPosition{0.0f};  // since the last frame
};

class Input {
public:
    Input();

    // Virtual axes: named float values (the on-screen stick, the look axes).
    bool axisExists(std::string_view name) const;
    void createAxis(std::string_view name);   // no-op if it exists
    void removeAxis(std::string_view name);
    void setAxis(std::string_view name, float value);  // creates the axis if needed
    float axis(std::string_view name) const;           // 0 for an unknown axis

    // Virtual buttons: pressed for one frame ("went down this frame") or held.
    void pressButton(std::string_view name);    // down this frame, held until released
    void releaseButton(std::string_view name);
    void tapButton(std::string_view name);      // down in exactly one frame, released after it
    bool buttonDown(std::string_view name) const;  // went down this frame
    bool buttonHeld(std::string_view name) const;
    bool buttonUp(std::string_view name) const;    // went up this frame

    // Touches of this frame.
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    // A backend reports a finger; phases are kept per finger id.
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId, Vec2 position);

    // Mouse.
    Vec2 mousePosition() const { return m_mousePosition; }
    void setMousePosition(Vec2 p);
    bool mouseButton(int button) const;      // held
    bool mouseButtonDown(int button) const;  // went down this frame
    bool mouseButtonUp(int button) const;
    void setMouseButton(int button, bool down);
    Vec2 mouseDelta() const { return m_mouseDelta; }  // raw motion this frame
    void addMouseMotion(Vec2 delta) { m_mouseDelta += delta; }
    // The game wants the pointer captured for looking (play) rather than free (menus,
    // panels, pause). The window captures it only in the desktop mode and while focused.
    bool cursorLocked() const { return m_cursorLocked; }
    void setCursorLocked(bool locked) { m_cursorLocked = locked; }

    // The input mode follows the device used last: a finger on the screen makes it Touch,
    // a key, the mouse or a game controller Desktop. A pinned mode (`--touch`) stays.
    InputMode inputMode() const { return m_mode; }
    bool touchMode() const { return m_mode == InputMode::Touch; }
    void useMode(InputMode mode);
    void pinMode(InputMode mode);
    bool modePinned() const { return m_modePinned; }
    // Counts the changes of the mode, so a reader can tell that it changed since it looked.
    uint32_t modeChanges() const { return m_modeChanges; }

    // The window lost its focus, was minimised, or the phone sent the game to the
    // background: true for the rest of the frame in which it happened.
    void loseFocus() { m_focusLost = true; }
    bool focusLost() const { return m_focusLost; }

    // Keys by name ("W", "Space", "Escape").
    void setKey(std::string_view name, bool down);
    bool keyHeld(std::string_view name) const;
    bool keyDown(std::string_view name) const;

    // The player's keys and controller buttons for the actions of play; the devices read them
    // at every press.
    InputBindings& bindings() { return m_bindings; }
    const InputBindings& bindings() const { return m_bindings; }

    // Catching the next key or controller button for a binding place. While it waits, the
    // devices do nothing with a press but offer it here (a release still releases), so the
    // key that is being bound neither pauses nor presses a button. Escape, or a controller's
    // Back, cancels; Delete takes "nothing" (an empty place); a press of the other device
    // and a key that cannot be bound are passed over.
    enum class BindingCapture : uint8_t { Idle, Waiting, Taken, Cancelled };
    void beginBindingCapture(InputBindings::Device device);
    void offerBindingPress(InputBindings::Device device, std::string_view name);
    void cancelBindingCapture();
    // Back to Idle once the reader has taken the result.
    void endBindingCapture();
    BindingCapture bindingCaptureState() const { return m_bindingCapture; }
    bool capturingBinding() const { return m_bindingCapture == BindingCapture::Waiting; }
    InputBindings::Device bindingCaptureDevice() const { return m_bindingCaptureDevice; }
    // What was taken (empty: the place is to be emptied).
    std::string_view bindingCaptured() const { return m_bindingCaptured; }

    // Screen size in pixels (for the interface and camera rays).
    Vec2 screenSize() const { return m_screenSize; }
    void setScreenSize(Vec2 s) { m_screenSize = s; }

    // Frame boundary: "this frame" flags clear, ended touches drop, deltas reset.
    void endFrame();

    struct Axis {
        std::string name;
        float value = 0;
    };
    struct Button {
        std::string name;
        bool held = false;
        bool down = false;
        bool up = false;
        bool releaseAfterFrame = false;
    };
    // Everything the devices, a script or the game put into the model, as it stands now:
    // a recording keeps it frame by frame and a replay puts it back whole.
    struct State {
        std::vector<Axis> axes;
        std::vector<Button> buttons;
        std::vector<Button> keys;
        std::vector<Touch> touches;
        Vec2 mousePosition{0.0f};
        Vec2 mouseDelta{0.0f};
        bool mouse[3] = {};
        bool mouseDown[3] = {};
        bool mouseUp[3] = {};
        bool cursorLocked = false;
        InputMode mode = InputMode::Desktop;
        bool modePinned = false;
        uint32_t modeChanges = 0;
        bool focusLost = false;
        Vec2 screenSize{1280.0f, 720.0f};
    };
    // Copies into `out`, reusing its storage.
    void captureState(State& out) const;
    void restoreState(const State& state);

private:
    Button* findButton(std::string_view name);
    const Button* findButton(std::string_view name) const;
    Button& button(std::string_view name);

    std::vector<Axis> m_axes;
    std::vector<Button> m_buttons;
    std::vector<Button> m_keys;
    std::vector<Touch> m_touches;
    Vec2 m_mousePosition{0.0f};
    Vec2 m_mouseDelta{0.0f};
    bool m_mouse[3] = {};
    bool m_mouseDown[3] = {};
    bool m_mouseUp[3] = {};
    bool m_cursorLocked = false;
    InputMode m_mode = InputMode::Desktop;
    bool m_modePinned = false;
    uint32_t m_modeChanges = 0;
    bool m_focusLost = false;
    InputBindings m_bindings;
    BindingCapture m_bindingCapture = BindingCapture::Idle;
    InputBindings::Device m_bindingCaptureDevice = InputBindings::Device::Key;
    std::string m_bindingCaptured;
    Vec2 m_screenSize{1280.0f, 720.0f};
};

}  // namespace gloam
