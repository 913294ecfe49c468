#pragma once
// Routes pointers to interface elements; one per scene. Before the fixed steps of every
// frame it arranges the layout groups and lays out every canvas, then follows each finger
// (by finger id) and the mouse's primary button (pointer -1, or finger 0 while the mouse
// acts as a finger):
//
//   down   the topmost element under the pointer; onPointerDown goes to the nearest object,
//          from that element up its ancestors, with a component that handles pointer down
//          or up (the press target), and the nearest with one that handles drag or end-drag
//          (the drag target) is remembered
//   move   once the pointer is dragThreshold pixels from where it went down, onDrag goes to
//          the drag target on every move, wherever the pointer is
//   up     onEndDrag to the drag target (if it was dragged), then onPointerUp to the press
//          target, with the element under the pointer at release in PointerEvent::hovered
//
// The topmost element is the last one in hierarchy order (children above their parent)
// within the canvas on top. Only active graphics that are raycast targets are hit; events
// go only to enabled components that have started.

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/ui/PointerEvent.h"

#include <array>
#include <vector>

namespace gloam {

class Canvas;
class HorizontalLayout;
struct UIFrame;

class UIEventSystem : public SceneService {
public:
    explicit UIEventSystem(Scene& scene);

    // The event system of a scene (every scene has one), or nullptr.
    static UIEventSystem* of(Scene& scene);

    // Process-wide: the mouse acts as finger 0 (`--touch`) instead of pointer -1.
    static void setMouseIsFinger(bool on);
    static bool mouseIsFinger();
    static int mousePointerId() { return mouseIsFinger() ? 0 : -1; }

    // Pixels a pressed pointer moves before drag events begin (default 10).
    float dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(float pixels);

    void beforeFrame() override;

    // Whether the pointer (finger id, or the mouse's id) is over an interface element now.
    bool isPointerOverUI(int pointerId = -1);
    // The topmost element under a screen point, or nullptr.
    SceneObject* raycast(Vec2 screenPoint);
    // Lays out every element of every active canvas (done at the start of each frame),
    // after arranging the layout groups.
    void layout();
    // Arranges every enabled layout group (also done before the interface is drawn, so a
    // change made late in a frame shows in that frame).
    void arrangeLayoutGroups();

    // Canvases register while enabled.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // Bottom to top, as of the last layout.
    const std::vector<Canvas*>& canvases() const { return m_canvases; }

    // Layout groups register while enabled.
    void addLayoutGroup(HorizontalLayout& group);
    void removeLayoutGroup(HorizontalLayout& group);

private:
    static constexpr int kMaxPointers = 16;
    struct Pointer {
        bool used = false;
        bool seen = false;  // still reported by the input this frame
        bool pressed = false;
        bool dragging = false;
        bool reportedBad = false;
        int id = 0;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};  // of the last event delivered
        Ref<SceneObject> hovered;
        Ref<SceneObject> pressTarget;
        Ref<SceneObject> dragTarget;
    };

    void sortCanvases();
    void layoutBelow(SceneObject& object, const UIFrame& frame);
    SceneObject* hitBelow(SceneObject& object, const UIFrame& frame, Vec2 point);
    bool pointerPosition(int pointerId, Vec2& out) const;

    Pointer* slotFor(int id, bool& isNew);
    void follow(Pointer& p, Vec2 position, bool wentDown, bool held);
    void press(Pointer& p, Vec2 position);
    void move(Pointer& p, Vec2 position);
    void release(Pointer& p, Vec2 position);
    void deliver(const Ref<SceneObject>& target, unsigned hook, const PointerEvent& e);
    PointerEvent eventFor(const Pointer& p, Vec2 position) const;

    Scene& m_scene;
    std::vector<Canvas*> m_canvases;
    std::vector<HorizontalLayout*> m_layoutGroups;
    std::array<Pointer, kMaxPointers> m_pointers{};
    float m_dragThreshold = 10.0f;
    bool m_reportedFull = false;
};

}  // namespace gloam
