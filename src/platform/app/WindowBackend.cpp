/*
 * Runs the game in an SDL window with an OpenGL context. create sets up video, window, context,
 * renderer, interface pass and sound in the order they depend on each other; a null result means a
 * step the game cannot do without has failed. pollInput turns queued SDL events into calls on the
 * device mapping, and present plays the sound and draws. Both remember the runtime, which
 * saveScreenshot needs to draw again. Pointer positions are handed on in drawable pixels with y
 * up, so they rely on the sizes updateSize last measured.
 */
#include "platform/app/WindowBackend.h"

#include "platform/app/Screenshot.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/UiPass.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr int kMinWindow = 64;
constexpr int kMaxWindow = 16384;

// SDL counts left 1, middle 2, right 3, while the input model gets left 0, right 1, middle 2.
// Other buttons give -1, which handleEvent drops.
int mouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// A variable that is set but empty counts as not set, so an empty DISPLAY is treated like a
// missing one.
bool envSet(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

// Every video driver SDL was built with that could show a window here, as a list for
// SDL_HINT_VIDEODRIVER: not the ones that draw nowhere, and X11 or Wayland only when their
// display is named (probing them without one only prints the libraries' complaints).
std::string displayDrivers() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
        if (name.empty() || name == "offscreen" || name == "dummy") continue;
        // With DISPLAY set and WAYLAND_DISPLAY not, the drivers wayland, x11 and dummy give the
        // list "x11".
        if ((name == "x11" && !envSet("DISPLAY")) || (name == "wayland" && !envSet("WAYLAND_DISPLAY"))) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

bool userNamedDriver() { return envSet("SDL_VIDEODRIVER"); }

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options) : m_options(options), m_devices(options.touchMode) {
    m_pads.reserve(8);
}

std::unique_ptr<WindowBackend> WindowBackend::create(const WindowOptions& requested, WindowFailure* failure,
                                                     std::string* reason) {
    // Set first, so the later early returns report NoWindow without saying so. The two display
    // failures overwrite it with NoDisplay, and None is written only once all is built.
    if (failure) *failure = WindowFailure::NoWindow;
    WindowOptions options = requested;
    for (int* side : {&options.width, &options.height})
        if (*side < kMinWindow || *side > kMaxWindow) {
            // The warning comes before the assignment because it prints the side that was asked
            // for. A request of 20000 by 10 becomes 16384 by 64.
            log::warn("window", "a window side of {} points is outside {}..{}; using {}", *side, kMinWindow, kMaxWindow,
                      std::clamp(*side, kMinWindow, kMaxWindow));
            *side = std::clamp(*side, kMinWindow, kMaxWindow);
        }

    // Touches and mouse stay apart: the mapping makes the mouse a finger itself in touch mode.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps SDL from making mouse events out of touches, which would count each finger twice.
    // handleEvent also drops mouse events marked as coming from touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Without a display SDL would fall back to drawing offscreen and run unseen for ever;
    // only real displays are tried unless offscreen drawing was asked for.
    if (!options.allowOffscreen && !userNamedDriver()) {
        const std::string drivers = displayDrivers();
        if (drivers.empty()) {
            const std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            if (reason) *reason = why;
            if (failure) *failure = WindowFailure::NoDisplay;
            else log::error("window", "no display to open a window on: {}", why);
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Copied at once, because later SDL calls may replace the error text.
        const std::string why = SDL_GetError();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (reason) *reason = why;
        if (failure) *failure = WindowFailure::NoDisplay;
        else log::error("window", "no display to open a window on: {}", why);
        return nullptr;
    }
    // Hints hold for the whole process, so the list is taken back as soon as the driver has been
    // chosen, here and on the failing path above.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // From here the object owns the video subsystem: each early return below destroys it, and the
    // destructor undoes just the steps that were reached.
    std::unique_ptr<WindowBackend> w(new WindowBackend(options));
    // Missing controller support does not stop the window. The flag tells the destructor whether
    // there is a matching subsystem to quit.
    w->m_padsReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!w->m_padsReady) log::warn("window", "game controllers are not available: {}", SDL_GetError());

    // These attributes are read when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // With high-DPI allowed the drawable can have more pixels than the window has points, which is
    // why updateSize measures the two separately.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags);
    if (!w->m_window) {
        log::error("window", "cannot open a {}x{} window: {}", options.width, options.height, SDL_GetError());
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        log::error("window", "no OpenGL 3.3 core context: {}", SDL_GetError());
        return nullptr;
    }
    // The swap interval belongs to the current context, so this follows its creation. A failure is
    // mentioned only when vertical sync was wanted.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        log::info("window", "vertical sync is not available: {}", SDL_GetError());
    w->m_fullscreen = options.fullscreen;
    // The renderer does not exist yet, so this first scale reaches it through create below; later
    // changes go through setDpiScale.
    w->updateSize();
    w->m_renderer = gl::Renderer::create(w->m_dpiScale);
    if (!w->m_renderer) {
        log::error("window", "drawing cannot start on {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return nullptr;
    }
    w->m_renderer->setStatsVisible(options.showStats);
    w->m_renderer->setRenderScale(options.renderScale);
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A quality given in the options wins. Otherwise the renderer's name picks one, with an empty
    // name standing in when GL returns none.
    w->m_renderer->setShadowQuality(options.shadowQuality.value_or(
        DisplaySettings::defaultShadowQualityFor(rendererName ? rendererName : "")));
    log::info("window", "shadows {}{}", shadowQualityName(w->m_renderer->shadowQuality()),
              options.shadowQuality ? "" : " (as suits the renderer; \"gloam.shadowQuality\" sets them)");
    // The canvases of the scene, over every frame's 3-D image.
    w->m_ui = gl::UiPass::create();
    // The renderer gets a plain pointer while m_ui keeps ownership, so the destructor has to
    // detach the pass before freeing it.
    if (w->m_ui) w->m_renderer->addOverlay(w->m_ui.get());
    else log::error("window", "the interface cannot be drawn; the game runs without it");
    // open gives null when there is no sound; present checks for that, and the window works
    // without it.
    if (options.sound) w->m_audio = AudioOutput::open({});
    if (failure) *failure = WindowFailure::None;
    log::info("window", "{}x{} pixels on {} ({}), {}", static_cast<int>(w->m_drawable.x), static_cast<int>(w->m_drawable.y),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), SDL_GetCurrentVideoDriver());
    return w;
}

WindowBackend::~WindowBackend() {
    // GL objects go while their context is still current.
    if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
    // The order matters: the overlay is detached while both objects live, then the pass and the
    // renderer go, and only then the context and its window.
    if (m_renderer && m_ui) m_renderer->removeOverlay(m_ui.get());
    m_ui.reset();
    m_renderer.reset();
    for (SDL_GameController* pad : m_pads) SDL_GameControllerClose(pad);
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_padsReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Measures the drawable and the window again. Sides are kept at 1 or more, so the divisions here
// and in toPixels are defined. A window 1280 points wide with 2560 pixels gives a scale of 2, and
// the renderer hears of it only when it changes.
void WindowBackend::updateSize() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    SDL_GetWindowSize(m_window, &ww, &wh);
    m_drawable = Vec2(static_cast<float>(std::max(dw, 1)), static_cast<float>(std::max(dh, 1)));
    m_windowSize = Vec2(static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1)));
    const float scale = m_drawable.x / m_windowSize.x;
    if (std::isfinite(scale) && scale > 0 && scale != m_dpiScale) {
        m_dpiScale = scale;
        if (m_renderer) m_renderer->setDpiScale(scale);
    }
}

// With a 2560x1440 drawable on a 1280x720 window, the point (100, 50) becomes x = 200 and y = 1440
// - 100 = 1340.
Vec2 WindowBackend::toPixels(float x, float y) const {
    // Window points, y down, to drawable pixels with the origin bottom-left.
    return {x * m_drawable.x / m_windowSize.x, m_drawable.y - y * m_drawable.y / m_windowSize.y};
}

// On failure m_fullscreen keeps its old value, so the next F11 asks for the same switch again. On
// success the sizes are measured at once instead of waiting for the size event.
void WindowBackend::setFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn("window", "cannot switch fullscreen {}: {}", fullscreen ? "on" : "off", SDL_GetError());
        return;
    }
    m_fullscreen = fullscreen;
    updateSize();
}

// The capture is settled before the events are read, so a lock the game asked for since the last
// call already applies to this batch of motion. endFrame comes last, after the events and the
// screen size have reached the input model.
void WindowBackend::pollInput(Runtime& runtime) {
    m_runtime = &runtime;
    Input& in = runtime.input();
    updateCapture(in);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(runtime, e);
    // The frame's events may have changed the mode or the focus.
    updateCapture(in);
    updateSize();
    in.setScreenSize(m_drawable);
    // Unscaled time, so a slowed or stopped game clock does not slow the devices.
    m_devices.endFrame(in, runtime.time().unscaledDeltaTime);
}

// Cheap to call twice a frame: it returns at once unless the wanted state differs from the present
// one, so the code below runs only on a change.
void WindowBackend::updateCapture(Input& in) {
    const bool want = in.cursorLocked() && !in.touchMode() && m_focused && !m_minimized && !m_options.hidden;
    if (want == m_relativeMouse) return;
    if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0) {
        log::warn("window", "the pointer cannot be {}: {}", want ? "captured" : "released", SDL_GetError());
        // A failed capture leaves m_relativeMouse false, so the next call tries again. A failed
        // release goes on, so the mapping stops treating motion as looking around.
        if (want) return;
    }
    m_relativeMouse = want;
    m_devices.setMouseLooks(want);
    if (!want) {
        // The freed pointer comes back where the crosshair was.
        const int cx = static_cast<int>(m_windowSize.x / 2), cy = static_cast<int>(m_windowSize.y / 2);
        // SDL wants window points here and the input model wants pixels, hence the conversion
        // below. Setting the position directly means the game need not wait for a motion event.
        SDL_WarpMouseInWindow(m_window, cx, cy);
        in.setMousePosition(toPixels(static_cast<float>(cx), static_cast<float>(cy)));
    }
}

// May run more than once for one departure, since minimising a window can bring both a focus event
// and a minimise event.
void WindowBackend::leaveForeground(Input& in) {
    in.loseFocus();
    m_devices.releaseAll(in);
}

void WindowBackend::handleEvent(Runtime& runtime, const SDL_Event& e) {
    Input& in = runtime.input();
    switch (e.type) {
        case SDL_QUIT: m_closeRequested = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            leaveForeground(in);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Only noted here: the updateCapture call after the event loop reads it and
                    // frees the pointer in the same frame.
                    m_focused = false;
                    leaveForeground(in);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: m_focused = true; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    m_minimized = true;
                    leaveForeground(in);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: m_minimized = false; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateSize(); break;
                case SDL_WINDOWEVENT_CLOSE: m_closeRequested = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // The system's key repeat is dropped, so a held key gives one press and one release.
            if (down && e.key.repeat) break;
            // F11 and F3 are handled here and still passed on to the mapping below like other
            // keys.
            if (down && e.key.keysym.sym == SDLK_F11) setFullscreen(!m_fullscreen);
            if (down && e.key.keysym.sym == SDLK_F3) m_renderer->setStatsVisible(!m_renderer->statsVisible());
            // The name comes from the key's symbol, so it follows the keyboard layout and not the
            // key's place on the board.
            m_devices.key(in, SDL_GetKeyName(e.key.keysym.sym), down);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The movement is scaled to pixels and its y turned upwards: a step of (3, 4) points
            // at scale 2 arrives as (6, -8).
            m_devices.mouseMotion(in, toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                  Vec2(static_cast<float>(e.motion.xrel) * m_dpiScale,
                                       -static_cast<float>(e.motion.yrel) * m_dpiScale));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // The left button is 0, so the test has to be for 0 or more and not for a nonzero
            // value.
            if (int b = mouseButtonIndex(e.button.button); b >= 0)
                m_devices.mouseButton(in, b, e.type == SDL_MOUSEBUTTONDOWN,
                                      toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        // A finger at (0.25, 0.25) on a 2560x1440 drawable lands on pixel (640, 1080).
        case SDL_FINGERUP: {
            // Finger positions come as parts of the window, y down.
            const Vec2 pixel(e.tfinger.x * m_drawable.x, (1.0f - e.tfinger.y) * m_drawable.y);
            const FingerPhase phase = e.type == SDL_FINGERDOWN ? FingerPhase::Down
                                      : e.type == SDL_FINGERUP ? FingerPhase::Up
                                                               : FingerPhase::Move;
            m_devices.finger(in, static_cast<int64_t>(e.tfinger.fingerId), phase, pixel);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event which is a device index to open, while the removal event below
            // carries an instance id. SDL also sends it for controllers that were already plugged
            // in at the start.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                m_pads.push_back(pad);
                log::info("input", "game controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The stored controllers are searched by instance id, since indices shift as devices
            // come and go.
            for (size_t i = 0; i < m_pads.size(); ++i)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_pads[i])) == e.cdevice.which) {
                    SDL_GameControllerClose(m_pads[i]);
                    m_pads.erase(m_pads.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            // With another controller still open the mapping is not told, and what it holds stays
            // as it is.
            if (m_pads.empty()) m_devices.padsGone(in);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The controller's id is not looked at, so all open controllers act as one.
            if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                m_devices.padButton(in, name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The raw value is a signed 16-bit number: 32767 gives 1, 0 gives 0 and 16384 gives
            // about 0.5.
            if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)))
                m_devices.padAxis(in, name, static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        default: break;
    }
}

void WindowBackend::present(Runtime& runtime) {
    m_runtime = &runtime;
    // Sound first, so it does not wait for the swap.
    if (m_audio) m_audio->update(runtime);
    // A window created hidden is still drawn, because screenshots and tests depend on it.
    if (m_minimized && !m_options.hidden) {
        // Nothing to see: no drawing, and the loop does not spin at full speed meanwhile.
        SDL_Delay(20);
        return;
    }
    m_renderer->render(runtime, m_drawable);
    SDL_GL_SwapWindow(m_window);
}

bool WindowBackend::saveScreenshot(const std::string& pngPath) {
    if (!m_runtime) {
        log::error("screenshot", "nothing has been drawn yet; no screenshot written to {}", pngPath);
        return false;
    }
    updateSize();
    // After a swap the back buffer's contents are undefined, so the frame is drawn again and read
    // before any swap.
    m_renderer->render(*m_runtime, m_drawable);
    const int w = static_cast<int>(m_drawable.x), h = static_cast<int>(m_drawable.y);
    // The cast comes first so that the whole product is computed in size_t, not in int.
    m_readBack.resize(static_cast<size_t>(w) * h * 4);
    // Reads from the window's own framebuffer, whichever one drawing left bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL delivers the bottom row first, and the rows go to writePng in that order.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_readBack.data());
    // Blending can leave any alpha in the back buffer; 255 makes the picture opaque.
    for (size_t i = 3; i < m_readBack.size(); i += 4) m_readBack[i] = 255;
    return writePng(pngPath, w, h, m_readBack.data());
}

}  // namespace gloam
