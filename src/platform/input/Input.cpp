/*
 * Keeps the input state that the game reads during a frame: named axes and buttons, keys, touches,
 * the mouse, the input mode and a capture of one press for a binding. Reports change the held
 * state at once and raise flags or phases for the current frame, which stay readable until
 * endFrame clears or advances them, so it must run once per frame after the game has read them.
 * Named entries are found by linear search, and setters create the ones they do not find.
 * captureState and restoreState copy this model out and back, without the bindings and the capture
 * in progress.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace gloam {

Input::Input() {
    m_axes.reserve(32);
    m_buttons.reserve(32);
    m_keys.reserve(64);
    m_touches.reserve(10);
}

bool Input::axisExists(std::string_view name) const {
    return std::any_of(m_axes.begin(), m_axes.end(), [&](const Axis& a) { return a.name == name; });
}

void Input::createAxis(std::string_view name) {
    if (!axisExists(name)) m_axes.push_back({std::string(name), 0.0f});
}

void Input::removeAxis(std::string_view name) {
    std::erase_if(m_axes, [&](const Axis& a) { return a.name == name; });
}

void Input::setAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) value = 0.0f;  // a broken device reading must not poison the game
    for (Axis& a : m_axes)
        if (a.name == name) {
            a.value = value;
            return;
        }
    m_axes.push_back({std::string(name), value});
}

float Input::axis(std::string_view name) const {
    for (const Axis& a : m_axes)
        if (a.name == name) return a.value;
    return 0.0f;
}

Input::Button* Input::findButton(std::string_view name) {
    for (Button& b : m_buttons)
        if (b.name == name) return &b;
    return nullptr;
}

const Input::Button* Input::findButton(std::string_view name) const {
    for (const Button& b : m_buttons)
        if (b.name == name) return &b;
    return nullptr;
}

// The reference points into m_buttons, so it holds only until another new name is added and the
// vector may reallocate.
Input::Button& Input::button(std::string_view name) {
    if (Button* b = findButton(name)) return *b;
    m_buttons.push_back({std::string(name)});
    return m_buttons.back();
}

void Input::pressButton(std::string_view name) {
    Button& b = button(name);
    // Only the change from up to held counts as a press, so a repeated report for a held button
    // does not raise down again.
    if (!b.held) b.down = true;
    b.held = true;
    // A plain press takes over from an earlier tap in the same frame, and the button then stays
    // held past endFrame.
    b.releaseAfterFrame = false;
}

void Input::releaseButton(std::string_view name) {
    Button& b = button(name);
    if (b.held) b.up = true;
    b.held = false;
}

void Input::tapButton(std::string_view name) {
    pressButton(name);
    // Set after pressButton, which clears this flag. endFrame then lets go of the button, so down
    // shows in this frame and up in the next.
    button(name).releaseAfterFrame = true;
}

bool Input::buttonDown(std::string_view name) const {
    const Button* b = findButton(name);
    return b && b->down;
}
bool Input::buttonHeld(std::string_view name) const {
    const Button* b = findButton(name);
    return b && b->held;
}
bool Input::buttonUp(std::string_view name) const {
    const Button* b = findButton(name);
    return b && b->up;
}

void Input::touchDown(int fingerId, Vec2 position) {
    // A finger id has at most one entry: a repeated touch down restarts the existing one.
    for (Touch& t : m_touches)
        if (t.fingerId == fingerId) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2(0.0f);
            t.position = position;
            return;
        }
    m_touches.push_back({fingerId, TouchPhase::Began, position, Vec2(0.0f)});
}

void Input::touchMove(int fingerId, Vec2 position) {
    for (Touch& t : m_touches)
        if (t.fingerId == fingerId) {
            // Several moves in one frame add up: from x 10 to 14 and then to 20 gives a delta of 4
            // + 6 = 10.
            t.deltaPosition += position - t.position;
            t.position = position;
            // A finger that lands and moves in the same frame stays Began, or the reader would
            // miss its start.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
    // A move from an unknown finger starts a touch, with no delta because there is no earlier
    // position.
    m_touches.push_back({fingerId, TouchPhase::Began, position, Vec2(0.0f)});
}

void Input::touchUp(int fingerId, Vec2 position) {
    for (Touch& t : m_touches)
        if (t.fingerId == fingerId) {
            t.deltaPosition += position - t.position;
            t.position = position;
            // The entry stays in the list as Ended until endFrame, so the game can see the lift.
            // An unknown finger is ignored.
            t.phase = TouchPhase::Ended;
            return;
        }
}

void Input::setMousePosition(Vec2 p) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) m_mousePosition = p;
}

bool Input::mouseButton(int b) const { return b >= 0 && b < 3 && m_mouse[b]; }
bool Input::mouseButtonDown(int b) const { return b >= 0 && b < 3 && m_mouseDown[b]; }
bool Input::mouseButtonUp(int b) const { return b >= 0 && b < 3 && m_mouseUp[b]; }

void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    // Both flags can be set in one frame: a click that starts and ends between two endFrame calls
    // leaves down and up true and the button not held.
    if (down && !m_mouse[b]) m_mouseDown[b] = true;
    if (!down && m_mouse[b]) m_mouseUp[b] = true;
    m_mouse[b] = down;
}

void Input::setKey(std::string_view name, bool down) {
    for (Button& k : m_keys)
        if (k.name == name) {
            if (down && !k.held) k.down = true;
            k.held = down;
            return;
        }
    // The first report of a key counts as a press when it is down; a release merely registers the
    // name.
    m_keys.push_back({std::string(name), down, down, false, false});
}

bool Input::keyHeld(std::string_view name) const {
    for (const Button& k : m_keys)
        if (k.name == name) return k.held;
    return false;
}

bool Input::keyDown(std::string_view name) const {
    for (const Button& k : m_keys)
        if (k.name == name) return k.down;
    return false;
}

void Input::beginBindingCapture(InputBindings::Device device) {
    m_bindingCapture = BindingCapture::Waiting;
    m_bindingCaptureDevice = device;
    m_bindingCaptured.clear();
}

void Input::offerBindingPress(InputBindings::Device device, std::string_view name) {
    using Device = InputBindings::Device;
    if (m_bindingCapture != BindingCapture::Waiting) return;
    // The cancel and Delete tests come before the device comparison, so the keyboard can cancel or
    // empty a place even while a controller button is awaited.
    if ((device == Device::Key && name == "Escape") || (device == Device::Pad && name == "back")) {
        cancelBindingCapture();
        return;
    }
    if (device == Device::Key && name == "Delete") {
        m_bindingCaptured.clear();
        m_bindingCapture = BindingCapture::Taken;
        return;
    }
    if (device != m_bindingCaptureDevice || name.empty() || InputBindings::reserved(device, name)) return;
    m_bindingCaptured = device == Device::Key ? InputBindings::canonical(name) : name;
    m_bindingCapture = BindingCapture::Taken;
}

void Input::cancelBindingCapture() {
    // A result already taken is left alone; only a capture still waiting can be cancelled.
    if (m_bindingCapture == BindingCapture::Waiting) m_bindingCapture = BindingCapture::Cancelled;
}

void Input::endBindingCapture() {
    m_bindingCapture = BindingCapture::Idle;
    m_bindingCaptured.clear();
}

void Input::useMode(InputMode mode) {
    if (m_modePinned || mode == m_mode) return;
    m_mode = mode;
    ++m_modeChanges;
}

void Input::pinMode(InputMode mode) {
    // Unpinned first because useMode ignores changes while pinned; going through it also counts
    // the change, if there is one.
    m_modePinned = false;
    useMode(mode);
    m_modePinned = true;
}

void Input::endFrame() {
    m_focusLost = false;
    for (Button& b : m_buttons) {
        b.down = false;
        b.up = false;
        // Runs after up is cleared, so the release of a tap is visible for the whole next frame.
        if (b.releaseAfterFrame) {
            b.held = false;
            b.releaseAfterFrame = false;
            b.up = true;
        }
    }
    for (Button& k : m_keys) k.down = false;
    for (int i = 0; i < 3; ++i) m_mouseDown[i] = m_mouseUp[i] = false;
    m_mouseDelta = Vec2(0.0f);
    std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : m_touches) {
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
}

void Input::captureState(State& out) const {
    out.axes = m_axes;
    out.buttons = m_buttons;
    out.keys = m_keys;
    out.touches = m_touches;
    out.mousePosition = m_mousePosition;
    out.mouseDelta = m_mouseDelta;
    std::copy(std::begin(m_mouse), std::end(m_mouse), out.mouse);
    std::copy(std::begin(m_mouseDown), std::end(m_mouseDown), out.mouseDown);
    std::copy(std::begin(m_mouseUp), std::end(m_mouseUp), out.mouseUp);
    out.cursorLocked = m_cursorLocked;
    out.mode = m_mode;
    out.modePinned = m_modePinned;
    out.modeChanges = m_modeChanges;
    out.focusLost = m_focusLost;
    out.screenSize = m_screenSize;
}

// The lists are replaced whole, so names and touches absent from the state disappear.
void Input::restoreState(const State& state) {
    m_axes = state.axes;
    m_buttons = state.buttons;
    m_keys = state.keys;
    m_touches = state.touches;
    m_mousePosition = state.mousePosition;
    m_mouseDelta = state.mouseDelta;
    std::copy(std::begin(state.mouse), std::end(state.mouse), m_mouse);
    std::copy(std::begin(state.mouseDown), std::end(state.mouseDown), m_mouseDown);
    std::copy(std::begin(state.mouseUp), std::end(state.mouseUp), m_mouseUp);
    m_cursorLocked = state.cursorLocked;
    m_mode = state.mode;
    m_modePinned = state.modePinned;
    m_modeChanges = state.modeChanges;
    m_focusLost = state.focusLost;
    m_screenSize = state.screenSize;
}

}  // namespace gloam
