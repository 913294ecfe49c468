#pragma once
// The input model, filled by the device backends or by an input script and read by the
// game: the virtual axis registry (named axes and buttons), touches, the mouse, keys and
// the cursor lock.

#include "platform/core/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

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
    bool cursorLocked() const { return m_cursorLocked; }
    void setCursorLocked(bool locked) { m_cursorLocked = locked; }

    // Keys by name ("W", "Space", "Escape").
    void setKey(std::string_view name, bool down);
    bool keyHeld(std::string_view name) const;
    bool keyDown(std::string_view name) const;

    // Screen size in pixels (for the interface and camera rays).
    Vec2 screenSize() const { return m_screenSize; }
    void setScreenSize(Vec2 s) { m_screenSize = s; }

    // Frame boundary: "this frame" flags clear, ended touches drop, deltas reset.
    void endFrame();

private:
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
    Vec2 m_screenSize{1280.0f, 720.0f};
};

}  // namespace gloam
