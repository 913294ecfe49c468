/*
 * Lays out a scene's interface and turns touches and the mouse into pointer events. Each frame
 * beforeFrame runs the layout, finds a slot for each reported pointer and follows it: a raycast
 * finds the element underneath, then press, move or release works out the event and deliver calls
 * the handlers. The slots carry position, press state and targets from one frame to the next, and
 * a slot whose pointer is no longer reported is released and freed last. Raycasts rely on the
 * canvas order that the layout has just sorted.
 */
#include "platform/ui/UIEventSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/UIRect.h"

#include <cmath>

namespace gloam {
namespace {

// Shared by the event systems of all scenes. Switching it changes the mouse's pointer id, so the
// next beforeFrame ends a press held under the old id, unless a finger reports that id.
bool g_mouseIsFinger = false;

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

int depthOf(const Transform* t) {
    int depth = 0;
    for (; t->parent(); t = t->parent()) ++depth;
    return depth;
}

// True when a comes before b in hierarchy order (roots in order, parents before children).
bool before(const Transform* a, const Transform* b) {
    // Nothing comes before itself, which keeps this a strict order, as sorting needs.
    if (a == b) return false;
    const Transform* x = a;
    const Transform* y = b;
    int dx = depthOf(x), dy = depthOf(y);
    // Lifts the deeper of the two to the other's level. Comparing A/B/C with A/D lifts C to B; B
    // and D share the parent A, so their sibling indices decide.
    for (; dx > dy; --dx) x = x->parent();
    for (; dy > dx; --dy) y = y->parent();
    if (x == y) return x == a;  // one holds the other: the ancestor comes first
    // Two roots share the null parent, so the climb ends there at the latest and the indices of
    // the roots decide.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->siblingIndex() < y->siblingIndex();
}

bool catchesPointer(const SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->catchesPointer()) return true;
    return false;
}

// The hit object or its nearest ancestor with an enabled component that has one of the hooks.
SceneObject* nearestHandler(SceneObject* hit, unsigned hooks) {
    // One matching bit in hooks is enough. A null hit skips the loop and gives no handler.
    for (SceneObject* o = hit; o; o = o->parentObject())
        for (const auto& c : o->components())
            if ((c->type().pointerHooks() & hooks) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

bool isCanvas(const SceneObject& o) { return ui::componentOf<Canvas>(o) != nullptr; }

// A captured pointer sits at the crosshair, the screen's centre, whatever the last
// position the window reported.
Vec2 mousePoint(const Input& in) { return in.cursorLocked() ? in.screenSize() * 0.5f : in.mousePosition(); }

}  // namespace

UIEventSystem::UIEventSystem(Scene& scene) : m_scene(scene) {
    m_canvases.reserve(16);
    m_layoutGroups.reserve(16);
}

UIEventSystem* UIEventSystem::of(Scene& scene) { return scene.service<UIEventSystem>(); }

void UIEventSystem::setMouseIsFinger(bool on) { g_mouseIsFinger = on; }
bool UIEventSystem::mouseIsFinger() { return g_mouseIsFinger; }

void UIEventSystem::setDragThreshold(float pixels) {
    // move squares the threshold, which would turn -10 into 10, and a NaN would make its
    // comparison false and start a drag at once. Zero is accepted: the first change of position
    // then starts the drag.
    if (!std::isfinite(pixels) || pixels < 0.0f) {
        log::warn("ui", "drag threshold {} refused; it stays {}", pixels, m_dragThreshold);
        return;
    }
    m_dragThreshold = pixels;
}

void UIEventSystem::addCanvas(Canvas& canvas) {
    for (Canvas* c : m_canvases)
        if (c == &canvas) return;
    m_canvases.push_back(&canvas);
    sortCanvases();
}

// Erasing keeps the order of the remaining canvases, so no new sort is needed.
void UIEventSystem::removeCanvas(Canvas& canvas) { std::erase(m_canvases, &canvas); }

void UIEventSystem::addLayoutGroup(HorizontalLayout& group) {
    for (HorizontalLayout* g : m_layoutGroups)
        if (g == &group) return;
    m_layoutGroups.push_back(&group);
}

void UIEventSystem::removeLayoutGroup(HorizontalLayout& group) { std::erase(m_layoutGroups, &group); }

void UIEventSystem::arrangeLayoutGroups() {
    // Arranging moves rectangles only and runs no hooks, so the list stays as it is.
    for (HorizontalLayout* g : m_layoutGroups) g->arrange();
}

void UIEventSystem::sortCanvases() {
    // Insertion sort: a handful of canvases, nearly always in order already, no allocation.
    auto below = [](const Canvas* a, const Canvas* b) {
        // The list runs bottom to top, which is why raycast walks it backwards. Equal sort orders
        // fall back to hierarchy order.
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return before(&a->transform(), &b->transform());
    };
    for (size_t i = 1; i < m_canvases.size(); ++i)
        for (size_t j = i; j > 0 && below(m_canvases[j], m_canvases[j - 1]); --j)
            std::swap(m_canvases[j], m_canvases[j - 1]);
}

void UIEventSystem::layout() {
    // Groups come first because they move the rectangles that layoutBelow then works from.
    arrangeLayoutGroups();
    // Sorted again each time, as sortOrder and the hierarchy can change without this list being
    // told.
    sortCanvases();
    for (Canvas* c : m_canvases)
        if (c->isActiveAndEnabled()) layoutBelow(c->sceneObject(), c->frame());
}

void UIEventSystem::layoutBelow(SceneObject& object, const UIFrame& frame) {
    const auto& children = object.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->sceneObject();
        // A canvas below a canvas is skipped with everything under it, since a registered canvas
        // is laid out from its own frame. hitBelow makes the same test, and the two must agree.
        if (!child.activeInHierarchy() || child.isPendingDestroy() || isCanvas(child)) continue;
        UIRect* rect = ui::componentOf<UIRect>(child);
        // A child without a UIRect hands its parent's frame on, so a plain grouping object does
        // not shift what it holds.
        layoutBelow(child, rect ? rect->layoutIn(frame) : frame);
    }
}

SceneObject* UIEventSystem::raycast(Vec2 point) {
    if (!finite(point)) return nullptr;
    // Goes from the top canvas down and stops at the first hit. A canvas in front therefore blocks
    // those behind it only where one of its graphics catches the pointer.
    for (size_t i = m_canvases.size(); i-- > 0;) {
        Canvas* c = m_canvases[i];
        if (!c->isActiveAndEnabled()) continue;
        if (SceneObject* hit = hitBelow(c->sceneObject(), c->frame(), point)) return hit;
    }
    return nullptr;
}

SceneObject* UIEventSystem::hitBelow(SceneObject& object, const UIFrame& frame, Vec2 point) {
    // Later children are drawn over earlier ones, and every child over its parent.
    const auto& children = object.transform().children();
    // Children are searched before the object's own rectangle is tested, so an element that sticks
    // out of its parent can still be hit.
    for (size_t i = children.size(); i-- > 0;) {
        SceneObject& child = children[i]->sceneObject();
        if (!child.activeInHierarchy() || child.isPendingDestroy() || isCanvas(child)) continue;
        UIRect* rect = ui::componentOf<UIRect>(child);
        if (SceneObject* hit = hitBelow(child, rect ? rect->layoutIn(frame) : frame, point)) return hit;
    }
    if (frame.toScreen().contains(point) && catchesPointer(object)) return &object;
    return nullptr;
}

bool UIEventSystem::pointerPosition(int pointerId, Vec2& out) const {
    const Input& in = m_scene.runtime().input();
    for (const Touch& t : in.touches())
        if (t.fingerId == pointerId) {
            // A finger with a bad position has no answer at all; the search does not go on to the
            // mouse, even when both share an id.
            if (!finite(t.position)) return false;
            out = t.position;
            return true;
        }
    if (pointerId == mousePointerId()) {
        out = mousePoint(in);
        return true;
    }
    return false;
}

bool UIEventSystem::isPointerOverUI(int pointerId) {
    Vec2 position;
    return pointerPosition(pointerId, position) && raycast(position) != nullptr;
}

void UIEventSystem::beforeFrame() {
    layout();
    Input& in = m_scene.runtime().input();
    // Pointers the input reports are marked again below; whatever is still unmarked at the end is
    // let go.
    for (Pointer& p : m_pointers) p.seen = false;

    const int mouseId = mousePointerId();
    bool fingerHasMouseId = false;
    // By index, on a copy: a handler may feed the input while the loop runs.
    for (size_t i = 0; i < in.touches().size(); ++i) {
        const Touch t = in.touches()[i];
        // Noted before any early exit, so a finger that gets no slot or has a bad position still
        // keeps the mouse from acting under its id.
        fingerHasMouseId = fingerHasMouseId || t.fingerId == mouseId;
        bool isNew = false;
        Pointer* p = slotFor(t.fingerId, isNew);
        if (!p) continue;
        p->seen = true;
        // The pointer is already marked as seen, so it keeps its slot and its press until a usable
        // position returns. If the finger ends with a bad position, the last loop releases it once
        // the input stops reporting it.
        if (!finite(t.position)) {
            if (!p->reportedBad)
                log::warn("ui", "touch {} reports position ({}, {}); it is ignored until it is a number again",
                          t.fingerId, t.position.x, t.position.y);
            p->reportedBad = true;
            continue;
        }
        p->reportedBad = false;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A finger that went down and up within one frame arrives already ended: a tap. Its
        // pointer may already exist unpressed (the mouse acting as that finger follows it).
        const bool wentDown = t.phase == TouchPhase::Began || (ended && (isNew || !p->pressed));
        // For a tap, wentDown is true and held is false, so follow presses and releases in this
        // one call.
        follow(*p, t.position, wentDown, !ended);
        if (ended) p->used = false;
    }

    // A real finger with the mouse's id takes precedence over the mouse acting as it.
    if (!fingerHasMouseId) {
        bool isNew = false;
        if (Pointer* p = slotFor(mouseId, isNew)) {
            p->seen = true;
            // Followed even with no button down, which keeps the mouse's slot taken and its
            // hovered element current.
            follow(*p, mousePoint(in), in.mouseButtonDown(0), in.mouseButton(0));
        }
    }

    // Pointers the input no longer reports (a lost finger, the mouse changing ids) end here.
    for (Pointer& p : m_pointers)
        if (p.used && !p.seen) {
            // There is no current position, so the release uses the last one stored, and its event
            // carries the element found by the last raycast.
            if (p.pressed) release(p, p.lastPosition);
            p.used = false;
        }
}

UIEventSystem::Pointer* UIEventSystem::slotFor(int id, bool& isNew) {
    // The first free slot is only remembered, because the id may still turn up in a later one.
    Pointer* spare = nullptr;
    for (Pointer& p : m_pointers) {
        if (p.used && p.id == id) {
            isNew = false;
            return &p;
        }
        if (!p.used && !spare) spare = &p;
    }
    if (!spare) {
        if (!m_reportedFull)
            log::warn("ui", "more than {} pointers at once; pointer {} is ignored", kMaxPointers, id);
        m_reportedFull = true;
        return nullptr;
    }
    // Rearms the warning, so it appears once for each time the slots run out and not on each
    // frame.
    m_reportedFull = false;
    *spare = Pointer{};
    spare->used = true;
    spare->id = id;
    isNew = true;
    return spare;
}

void UIEventSystem::follow(Pointer& p, Vec2 position, bool wentDown, bool held) {
    // Must come first: press picks its targets from p.hovered, and events carry it.
    p.hovered = raycast(position);
    if (wentDown) {
        if (p.pressed) release(p, p.lastPosition);  // a second down without an up between
        press(p, position);
    } else if (p.pressed && position != p.lastPosition) {
        move(p, position);
    }
    // Comes last, so a tap is pressed before it is released, and a finger that moved and lifted in
    // one frame can still deliver that last drag.
    if (p.pressed && !held) release(p, position);
}

PointerEvent UIEventSystem::eventFor(const Pointer& p, Vec2 position) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = position;
    // Measured from lastPosition, so move and release build their event before they store the new
    // position. press stores it first, which makes its delta zero.
    e.delta = position - p.lastPosition;
    e.pressPosition = p.pressPosition;
    e.hovered = p.hovered;
    e.dragging = p.dragging;
    return e;
}

void UIEventSystem::press(Pointer& p, Vec2 position) {
    p.pressed = true;
    p.dragging = false;
    p.pressPosition = p.lastPosition = position;
    SceneObject* hit = p.hovered.get();
    // Either hook makes an object the target. One that handles only pointer up is remembered here,
    // and deliver then finds no component for the down event.
    p.pressTarget = nearestHandler(hit, kPointerDownHook | kPointerUpHook);
    p.dragTarget = nearestHandler(hit, kDragHook | kEndDragHook);
    deliver(p.pressTarget, kPointerDownHook, eventFor(p, position));
}

void UIEventSystem::move(Pointer& p, Vec2 position) {
    if (!p.dragging) {
        const Vec2 d = position - p.pressPosition;
        // Returns without touching lastPosition, so the first drag covers the whole way from the
        // press. Pressed at x 100 with a threshold of 10, a move to 106 sends nothing, and a move
        // to 112 sends a delta of 12.
        if (d.x * d.x + d.y * d.y < m_dragThreshold * m_dragThreshold) return;
        p.dragging = true;
    }
    const PointerEvent e = eventFor(p, position);
    p.lastPosition = position;
    deliver(p.dragTarget, kDragHook, e);
}

void UIEventSystem::release(Pointer& p, Vec2 position) {
    const PointerEvent e = eventFor(p, position);
    // The targets are copied because the fields are cleared before the handlers run.
    const Ref<SceneObject> pressTarget = p.pressTarget;
    const Ref<SceneObject> dragTarget = p.dragTarget;
    const bool wasDragging = p.dragging;
    // The pointer is free before the handlers run, so one that presses again starts afresh.
    p.pressed = p.dragging = false;
    p.pressTarget = nullptr;
    p.dragTarget = nullptr;
    p.lastPosition = position;
    if (wasDragging) deliver(dragTarget, kEndDragHook, e);
    deliver(pressTarget, kPointerUpHook, e);
}

void UIEventSystem::deliver(const Ref<SceneObject>& target, unsigned hook, const PointerEvent& e) {
    SceneObject* o = target.get();
    // The target was chosen at the press and may have been switched off or marked for destruction
    // since. The event is then dropped, not passed to another object.
    if (!o || !o->activeInHierarchy() || o->isPendingDestroy()) return;
    // Index loop: a handler may add components to its object.
    const auto& components = o->components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        // Here hook is a single bit, as the switch below needs. The loop goes on after a match, so
        // several components of one object can receive the same event.
        if (!(c.type().pointerHooks() & hook) || !c.isActiveAndEnabled() || !c.hasStarted()) continue;
        switch (hook) {
            case kPointerDownHook: Scene::guarded(c, "onPointerDown", [&] { c.onPointerDown(e); }); break;
            case kDragHook: Scene::guarded(c, "onDrag", [&] { c.onDrag(e); }); break;
            case kEndDragHook: Scene::guarded(c, "onEndDrag", [&] { c.onEndDrag(e); }); break;
            case kPointerUpHook: Scene::guarded(c, "onPointerUp", [&] { c.onPointerUp(e); }); break;
        }
    }
}

namespace {
// Static initialization registers the factory that makes a scene's event system; the variable
// exists only to run the lambda.
[[maybe_unused]] const bool registered = [] {
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<UIEventSystem>(scene); });
    return true;
}();
}  // namespace

}  // namespace gloam
