#pragma once
// The real devices of a desktop or phone: an SDL2 window with an OpenGL 3.3 core context.
// pollInput pumps the window's events (keys, mouse, touch, game controllers) into the
// input model through DeviceMapping and tells it the drawable size; present draws the
// playing scene and swaps. F11 toggles fullscreen, F3 the frame statistics.
//
// The pointer is captured (relative mouse mode) while the game asks for it
// (Input::cursorLocked), the input mode is Desktop and the window has the focus; it is free
// otherwise. Losing the focus, being minimised or hidden, and a phone's "enter background"
// tell the input model (Input::loseFocus) and release everything held.
//
// SDL's offscreen and dummy video drivers are used only when asked for: by
// WindowOptions::allowOffscreen (tests), or by naming one in SDL_VIDEODRIVER.

#include "platform/app/DeviceMapping.h"
#include "platform/app/DisplaySettings.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Types.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace gloam {

namespace gl {
class Renderer;
class UiPass;
}  // namespace gl

class Input;

struct WindowOptions {
    int width = 1280;   // window size in points (pixels on a screen without scaling)
    int height = 720;
    bool fullscreen = false;
    bool touchMode = false;  // the mouse acts as finger 0
    bool vsync = true;
    bool hidden = false;     // no window on the screen (screenshots, tests)
    bool showStats = false;
    bool sound = true;       // open the default sound device (silent play when there is none)
    bool allowOffscreen = false;  // without a display, draw through SDL's offscreen driver
    float renderScale = 1.0f;  // the 3-D view's part of the window's resolution (the interface is always full)
    // Empty: as DisplaySettings::defaultShadowQualityFor() the renderer.
    std::optional<ShadowQuality> shadowQuality;
    std::string title = "gloam";
};

// Why no window could be had.
enum class WindowFailure { None, NoDisplay, NoWindow };

class WindowBackend : public FrameBackend {
public:
    // Null, after a log line, when no display or no GL 3.3 context can be had.
    // With `failure`, a missing display is not logged: the caller says so (once) itself.
    static std::unique_ptr<WindowBackend> create(const WindowOptions& options, WindowFailure* failure = nullptr,
                                                 std::string* reason = nullptr);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void pollInput(Runtime& runtime) override;
    void present(Runtime& runtime) override;

    // Draws the scene of the last presented frame again and writes the back buffer,
    // read before any swap, to a PNG file. False (after a log line) when nothing has
    // been presented yet or the file cannot be written.
    bool saveScreenshot(const std::string& pngPath);
    // The window was closed (its close button, the system's quit).
    bool closeRequested() const { return m_closeRequested; }

    Vec2 drawableSize() const { return m_drawable; }
    float dpiScale() const { return m_dpiScale; }
    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return m_fullscreen; }
    gl::Renderer& renderer() { return *m_renderer; }
    // The interface drawn over every frame; null when its shader could not be built.
    gl::UiPass* ui() { return m_ui.get(); }
    DeviceMapping& devices() { return m_devices; }
    // Whether the pointer is captured now, and whether the window has the keyboard focus.
    bool pointerCaptured() const { return m_relativeMouse; }
    bool focused() const { return m_focused; }
    bool minimized() const { return m_minimized; }

private:
    WindowBackend(const WindowOptions& options);
    void updateSize();
    Vec2 toPixels(float x, float y) const;
    void handleEvent(Runtime& runtime, const SDL_Event& e);
    // The game left the foreground: the input model hears of it, nothing stays held.
    void leaveForeground(Input& in);
    void updateCapture(Input& in);

    WindowOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<gl::Renderer> m_renderer;
    std::unique_ptr<gl::UiPass> m_ui;
    std::unique_ptr<AudioOutput> m_audio;
    DeviceMapping m_devices;
    std::vector<_SDL_GameController*> m_pads;
    std::vector<uint8_t> m_readBack;
    Runtime* m_runtime = nullptr;
    Vec2 m_drawable{0.0f};
    Vec2 m_windowSize{0.0f};
    float m_dpiScale = 1.0f;
    bool m_fullscreen = false;
    bool m_relativeMouse = false;
    bool m_focused = true;
    bool m_minimized = false;
    bool m_closeRequested = false;
    bool m_padsReady = false;
};

}  // namespace gloam
