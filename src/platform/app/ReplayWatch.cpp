#include "platform/app/ReplayWatch.h"

#include "platform/app/GameRecording.h"
#include "platform/app/WindowBackend.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OverlayPass.h"
#include "platform/render/gl/TextDrawer.h"
#include "platform/render/gl/UiPass.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/ui/UIEventSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace gloam {
namespace {

// A watch plays the game again without reaching outside it: no web page opens a second
// time, and the room service talks only to a master of its own on a free port.
void keepWatchToItself(ServiceSettings& settings) {
    settings.links.handler.clear();
    settings.room.port = 0;
    settings.room.bindAddress = "127.0.0.1";
    settings.room.masterAddress = "127.0.0.1";
}

using Clock = std::chrono::steady_clock;

// The camera keeps this far in front of a wall between it and the player.
constexpr float kWallClearance = 0.25f;
// It looks at the player's chest, and circles round the middle of the body.
constexpr float kLookHeight = 0.6f;
constexpr float kPivotHeight = 1.0f;

// The caption, and the rewinding note, over the bottom of the view.
class WatchCaption : public gl::OverlayPass {
public:
    void setText(std::string text) { m_text = std::move(text); }
    void drawOverlay(Runtime&, Vec2 screen, float) override {
        if (m_text.empty() || !ensureFont(screen.y)) return;
        const float width = m_drawer->measure(m_text);
        const Vec2 at(std::round((screen.x - width) * 0.5f), std::round(screen.y * 0.08f));
        const float shadow = std::max(1.0f, std::round(m_drawer->lineHeight() / 16.0f));
        m_drawer->draw(m_text, at + Vec2(shadow, -shadow), Color{0, 0, 0, 0.85f}, screen);
        m_drawer->draw(m_text, at, Color{0.95f, 0.9f, 0.85f, 1.0f}, screen);
    }

private:
    // Baked once for the window's height: a line about a twentieth of it.
    bool ensureFont(float screenHeight) {
        if (m_drawer) return m_drawer->ready();
        m_drawer = std::make_unique<gl::TextDrawer>();
        const std::string font = gl::TextDrawer::findDefaultFont();
        return !font.empty() && m_drawer->load(font, std::clamp(screenHeight / 20.0f, 14.0f, 96.0f), true);
    }
    std::string m_text;
    std::unique_ptr<gl::TextDrawer> m_drawer;
};

// The frames of the request, from the recording's frame times.
struct Stretch {
    uint64_t first = 0, eyes = 0, last = 0;
};

Stretch stretchOf(const GameReplay& replay, const WatchRequest& request) {
    const uint64_t anchor = std::min(request.frame, replay.frames());
    const double at = replay.secondsThrough(anchor);
    Stretch s;
    s.last = std::max(anchor, replay.frameReaching(at + std::max(0.0f, request.secondsAfter)));
    const double end = replay.secondsThrough(s.last);
    s.first = std::min(s.last, replay.frameReaching(end - std::max(0.0f, request.secondsBefore)));
    s.eyes = std::clamp(replay.frameReaching(end - std::max(0.0f, request.eyesSeconds)), s.first, s.last);
    if (s.first == 0) s.first = 1;
    return s;
}

void renderersBelow(const SceneObject& object, std::vector<MeshRenderer*>& out) {
    object.getComponents(out);
    for (const Transform* child : object.transform().children()) renderersBelow(child->sceneObject(), out);
}

bool anyPress(Input& in, Input::State& scratch) {
    for (int b = 0; b < 3; ++b)
        if (in.mouseButtonDown(b)) return true;
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began) return true;
    in.captureState(scratch);
    for (const Input::Button& k : scratch.keys)
        if (k.down) return true;
    return false;
}

// The watch's own view, drawn in place of the game's cameras in each shown frame: its
// camera and caption exist only while the frame is presented, so the game never sees them.
class WatchView : public FrameBackend {
public:
    WatchView(const WatchRequest& request, const Stretch& stretch, WindowBackend* window,
              const std::function<void(const WatchShot&)>& onShot)
        : m_request(request), m_stretch(stretch), m_window(window), m_onShot(onShot) {}

    void setShowing(bool showing) { m_showing = showing; }
    bool skipped() const { return m_skipped; }
    uint64_t shown() const { return m_shown; }
    WatchCaption& caption() { return m_caption; }

    void pollInput(Runtime& runtime) override {
        if (!m_window) return;
        m_window->pollInput(runtime);
        if (m_showing && anyPress(runtime.input(), m_pressScratch)) m_skipped = true;
        if (m_window->closeRequested()) m_skipped = true;
    }

    void present(Runtime& runtime) override {
        if (!m_showing) return;
        Scene* scene = runtime.scene();
        SceneObject* subject = scene ? scene->findByPath(m_request.subject) : nullptr;
        if (!subject) return;  // not in the level yet: nothing to show
        SceneObject* eyes = scene->findByPath(m_request.eyes);
        const uint64_t frame = runtime.time().frameCount;
        WatchShot shot;
        shot.frame = frame;
        shot.subject = subject->transform().position();
        shot.eyes = eyes ? eyes->transform().position() : shot.subject;
        shot.view = eyes && frame >= m_stretch.eyes ? WatchShot::View::Eyes : WatchShot::View::Orbit;
        Camera& camera = cameraIn(*scene);
        Transform& t = camera.transform();
        if (shot.view == WatchShot::View::Eyes) {
            t.setPosition(eyes->transform().position());
            t.setRotation(eyes->transform().rotation());
            // As those eyes would see: their own camera's angle and layers (not the monster's body).
            const Camera* own = eyes->getComponent<Camera>();
            camera.fieldOfView = own ? own->fieldOfView : 70.0f;
            camera.cullingMask = own ? own->cullingMask : LayerMask::all();
        } else {
            orbit(*scene, *subject, runtime.time().unscaledTime, t);
            camera.fieldOfView = 60.0f;
            camera.cullingMask = LayerMask::all();
        }
        shot.camera = t.position();
        shot.forward = t.forward();
        ++m_shown;
        if (m_onShot) m_onShot(shot);
        if (m_window) draw(*scene, camera, shot.view == WatchShot::View::Eyes, runtime);
    }

    // With a file stem, STEM-orbit.png and STEM-eyes.png are written from the window.
    void setScreenshots(std::string stem) { m_screenshotStem = std::move(stem); }

private:
    Camera& cameraIn(Scene& scene) {
        SceneObject* object = m_cameraObject.get();
        if (!object || &object->scene() != &scene) {
            object = &scene.createObject("WatchCamera");
            Camera* camera = object->addComponent<Camera>();
            camera->depth = 1e6f;
            camera->nearClip = 0.05f;
            object->setActive(false);
            m_cameraObject = Ref<SceneObject>(object);
        }
        return *object->getComponent<Camera>();
    }

    // Behind the player as it faced when the stretch began, above it, turning slowly round
    // it; pulled in where a wall stands between.
    void orbit(Scene& scene, const SceneObject& subject, double now, Transform& t) {
        const Vec3 body = subject.transform().position();
        if (!m_orbitStarted) {
            Vec3 facing = subject.transform().forward();
            facing.y = 0;
            m_behind = glm::length(facing) > 1e-4f ? -glm::normalize(facing) : Vec3(0, 0, -1);
            m_orbitStart = now;
            m_orbitStarted = true;
        }
        const float turn = glm::radians(kOrbitDegreesPerSecond * static_cast<float>(now - m_orbitStart));
        const Vec3 out(m_behind.x * std::cos(turn) - m_behind.z * std::sin(turn), 0,
                       m_behind.x * std::sin(turn) + m_behind.z * std::cos(turn));
        const Vec3 pivot = body + Vec3(0, kPivotHeight, 0);
        Vec3 wanted = body + out * kOrbitDistance + Vec3(0, kOrbitHeight, 0);
        if (PhysicsWorld* physics = PhysicsWorld::of(scene)) {
            LayerMask walls = LayerMask::all();
            walls.bits &= ~(LayerMask::of(layers::Player).bits | LayerMask::of(layers::Enemy).bits |
                            LayerMask::of(layers::HeldPicture).bits);
            const Vec3 way = wanted - pivot;
            RaycastHit hit;
            if (physics->raycast(pivot, way, glm::length(way), walls, hit))
                wanted = pivot + glm::normalize(way) * std::max(0.3f, hit.distance - kWallClearance);
        }
        t.setPosition(wanted);
        t.lookAt(body + Vec3(0, kLookHeight, 0));
    }

    // Only the watch's camera draws, and no interface but the caption; through the eyes,
    // without the figure they belong to.
    void draw(Scene& scene, Camera& camera, bool throughTheEyes, Runtime& runtime) {
        m_paused.clear();
        for (Camera* c : scene.findAll<Camera>())
            if (c->enabled() && c != &camera) {
                c->setEnabled(false);
                m_paused.push_back(c);
            }
        if (SceneObject* body = throughTheEyes ? scene.findByPath(m_request.eyesBody) : nullptr) {
            m_renderers.clear();
            renderersBelow(*body, m_renderers);
            for (MeshRenderer* r : m_renderers)
                if (r->enabled()) {
                    r->setEnabled(false);
                    m_paused.push_back(r);
                }
        }
        camera.sceneObject().setActive(true);
        gl::UiPass* ui = m_window->ui();
        if (ui) ui->setHidden(true);
        m_window->present(runtime);
        // Pictures for a look at the watch: the last frame circling, and the middle of the eyes.
        const uint64_t frame = runtime.time().frameCount;
        if (!m_screenshotStem.empty() && frame + 1 == m_stretch.eyes)
            m_window->saveScreenshot(m_screenshotStem + "-orbit.png");
        if (!m_screenshotStem.empty() && frame == m_stretch.eyes + (m_stretch.last - m_stretch.eyes) / 2)
            m_window->saveScreenshot(m_screenshotStem + "-eyes.png");
        camera.sceneObject().setActive(false);
        for (Component* c : m_paused) c->setEnabled(true);
    }

    const WatchRequest& m_request;
    Stretch m_stretch;
    WindowBackend* m_window;
    const std::function<void(const WatchShot&)>& m_onShot;
    WatchCaption m_caption;
    Ref<SceneObject> m_cameraObject;
    std::vector<Component*> m_paused;  // switched off for the frame's drawing
    std::vector<MeshRenderer*> m_renderers;
    Input::State m_pressScratch;
    Vec3 m_behind{0, 0, -1};
    double m_orbitStart = 0;
    bool m_orbitStarted = false;
    bool m_showing = false;
    bool m_skipped = false;
    uint64_t m_shown = 0;
    std::string m_screenshotStem;
};

}  // namespace

WatchResult watchAgain(const std::string& recording, const WatchRequest& request, const WatchOptions& options) {
    WindowBackend* window = options.window;
    WatchResult result;
    GameReplay replay;
    std::vector<std::string> errors;
    if (!replay.parse(recording, "the game's recording", errors)) {
        for (const std::string& e : errors) log::error("watch", "{}", e);
        return result;
    }
    const Stretch stretch = stretchOf(replay, request);
    result.firstFrame = stretch.first;
    result.eyesFrame = stretch.eyes;
    result.lastFrame = stretch.last;
    const RecordingHeader& header = replay.header();

    // What the watched game writes to the log is the game's again; only its faults are kept.
    const log::Level level = log::minimumLevel();
    log::setMinimumLevel(log::Level::Warn);
    const bool finger = UIEventSystem::mouseIsFinger();
    UIEventSystem::setMouseIsFinger(header.touch && header.windowed);
    {
        Runtime watched({"", header.seed});
        WatchView view(request, stretch, window, options.onShot);
        view.setScreenshots(options.screenshotStem);
        if (window) {
            window->renderer().addOverlay(&view.caption());
            view.caption().setText(request.rewinding);
            // No scene yet: a dark frame with the note while the game before is simulated.
            window->present(watched);
        }
        configureServices(watched, assetsRoot(), options.dataDir);
        keepWatchToItself(watched.services().settings());
        replay.prepare(watched);
        if (watched.scenes().loadNow(header.scene, nullptr)) {
            watched.setInputHook([&replay](Runtime& rt) { replay.applyFrame(rt); });
            watched.setBackend(&view);
            const auto rewindStart = Clock::now();
            while (watched.time().frameCount + 1 < stretch.first && !watched.quitRequested())
                watched.step(replay.nextFrameTime());
            result.rewoundFrames = watched.time().frameCount;
            result.rewindSeconds = std::chrono::duration<double>(Clock::now() - rewindStart).count();
            view.caption().setText(request.caption);
            view.setShowing(true);
            auto due = Clock::now();
            while (watched.time().frameCount < stretch.last && !view.skipped() && !watched.quitRequested()) {
                const float dt = replay.nextFrameTime();
                watched.step(dt);
                if (!window) continue;
                due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(dt));
                std::this_thread::sleep_until(due);
            }
            result.played = true;
            result.skipped = view.skipped();
            result.shownFrames = view.shown();
        }
        watched.setBackend(nullptr);
        if (window) {
            window->renderer().removeOverlay(&view.caption());
            if (gl::UiPass* ui = window->ui()) ui->setHidden(false);
        }
    }
    UIEventSystem::setMouseIsFinger(finger);
    log::setMinimumLevel(level);
    if (result.played)
        log::info("watch", "frames {} to {} watched again ({} through the eyes from frame {}); the {} frames before "
                  "simulated in {:.2f} s{}", result.firstFrame, result.lastFrame, request.eyes, result.eyesFrame,
                  result.rewoundFrames, result.rewindSeconds, result.skipped ? "; skipped" : "");
    else
        log::warn("watch", "the recording could not be played again from scene '{}'", header.scene);
    return result;
}

}  // namespace gloam
