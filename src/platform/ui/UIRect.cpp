/*
 * Turns anchors, pivot, position and size delta into a rectangle on screen and keeps the element's
 * Transform on its pivot. A query climbs through frameOf to the nearest canvas, or to the plain
 * screen, and each UIRect met is laid out by layoutIn on the way back down. Data flows both ways:
 * a layout writes the Transform, and a Transform found away from where the layout left it rewrites
 * anchoredPosition. The setters rely on this by laying out before they change a field.
 */
#include "platform/ui/UIRect.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"

#include <cmath>

namespace gloam {
namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Outside any canvas an element is laid out on the plain screen, one unit a pixel.
UIFrame screenFrame(Runtime& runtime) {
    Vec2 screen = runtime.input().screenSize();
    // A screen under one pixel or not finite is replaced by 1280 x 720, so elements outside a
    // canvas still get a usable parent size.
    if (!finite(screen) || screen.x < 1.0f || screen.y < 1.0f) screen = Vec2(1280.0f, 720.0f);
    UIFrame f;
    f.size = screen;
    f.pivotPoint = screen * 0.5f;
    return f;
}

}  // namespace

void UIRect::awake() {
    // Scene values that are not finite would poison every rectangle below this one.
    const struct {
        Vec2* value;
        Vec2 fallback;
        const char* name;
    } fields[] = {{&m_anchorMin, Vec2(0.5f), "anchorMin"},
                  {&m_anchorMax, Vec2(0.5f), "anchorMax"},
                  {&m_pivot, Vec2(0.5f), "pivot"},
                  {&m_anchoredPosition, Vec2(0.0f), "anchoredPosition"},
                  {&m_sizeDelta, Vec2(100.0f), "sizeDelta"}};
    // Each bad field gets its own fallback, and the finite ones keep their scene values.
    for (const auto& f : fields)
        if (!finite(*f.value)) {
            log::warn("ui", "UIRect on '{}': {} is not finite; ({}, {}) is used", sceneObject().path(), f.name,
                      f.fallback.x, f.fallback.y);
            *f.value = f.fallback;
        }
    m_cached = false;
}

bool UIRect::accept(Vec2 v, const char* what) const {
    if (finite(v)) return true;
    log::warn("ui", "UIRect on '{}': {} ({}, {}) refused; it stays", sceneObject().path(), what, v.x, v.y);
    return false;
}

void UIRect::setAnchorMin(Vec2 v) {
    if (!accept(v, "anchorMin")) return;
    // The first layout, with the old anchor, takes a pending Transform move into anchoredPosition.
    // Without it the move would be measured from the new reference point. The second layout then
    // keeps anchoredPosition and moves the element with its anchor.
    relayout();
    m_anchorMin = v;
    relayout();
}

void UIRect::setAnchorMax(Vec2 v) {
    if (!accept(v, "anchorMax")) return;
    relayout();
    m_anchorMax = v;
    relayout();
}

void UIRect::setAnchors(Vec2 min, Vec2 max) {
    // Both values are tested before either is stored, so a refused one leaves the pair as it was.
    if (!accept(min, "anchorMin") || !accept(max, "anchorMax")) return;
    relayout();
    m_anchorMin = min;
    m_anchorMax = max;
    relayout();
}

void UIRect::setPivot(Vec2 v) {
    if (!accept(v, "pivot")) return;
    // Same order as in setAnchorMin. The new pivot shifts the rectangle: with both anchors on one
    // point and a size of 100, going from 0.5 to 0 moves its left edge from 50 units before the
    // pivot point onto it.
    relayout();
    m_pivot = v;
    relayout();
}

void UIRect::setAnchoredPosition(Vec2 v) {
    if (!accept(v, "anchoredPosition")) return;
    // The new position wins over a Transform move not yet taken over.
    m_laidOut = false;
    m_cached = false;
    m_anchoredPosition = v;
    relayout();
}

void UIRect::setSizeDelta(Vec2 v) {
    if (!accept(v, "sizeDelta")) return;
    relayout();
    m_sizeDelta = v;
    relayout();
}

ScreenRect UIRect::screenRect() { return frameOf(sceneObject()).toScreen(); }

Vec2 UIRect::size() { return frameOf(sceneObject()).size; }

bool UIRect::screenToLocal(Vec2 screen, Vec2& local) {
    if (!finite(screen)) return false;
    const UIFrame f = frameOf(sceneObject());
    // Written as a negated test so that a NaN scale is refused too.
    if (!(f.scale > 0.0f) || !std::isfinite(f.scale)) return false;
    // With scale 2 and the pivot at 100 units, a screen x of 240 gives 240 / 2 - 100 = 20.
    local = screen / f.scale - f.pivotPoint;
    return true;
}

bool UIRect::contains(Vec2 screenPoint) { return finite(screenPoint) && screenRect().contains(screenPoint); }

UIFrame UIRect::frameOf(SceneObject& object) {
    // A canvas ends the climb, even when the same object also has a UIRect.
    if (Canvas* canvas = ui::componentOf<Canvas>(object)) return canvas->frame();
    SceneObject* parent = object.parentObject();
    // The parent comes first: its Transform must be in place before the child's world position is
    // read or written.
    const UIFrame parentFrame = parent ? frameOf(*parent) : screenFrame(object.scene().runtime());
    if (UIRect* rect = ui::componentOf<UIRect>(object)) return rect->layoutIn(parentFrame);
    return parentFrame;
}

UIFrame UIRect::layoutIn(const UIFrame& parent) {
    Transform& t = transform();
    if (m_cached && t.version() == m_cachedVersion && parent == m_cachedParent) return m_cachedFrame;

    // For a parent 800 wide starting at 0, anchors 0.25 and 0.75 and pivot 0.5, the box runs from
    // 200 to 600 and the reference is 400. A sizeDelta of 100 makes the size 500, and an
    // anchoredPosition of 10 puts the pivot at 410 and the left edge at 160.
    const Vec2 boxMin = parent.min + parent.size * m_anchorMin;
    const Vec2 boxMax = parent.min + parent.size * m_anchorMax;
    const Vec2 reference = boxMin + (boxMax - boxMin) * m_pivot;
    const float scale = parent.scale > 0.0f && std::isfinite(parent.scale) ? parent.scale : 1.0f;

    // Before a first layout m_writtenLocal holds nothing to compare with, hence the m_laidOut
    // test.
    if (m_laidOut && t.localPosition() != m_writtenLocal) {
        // Code moved the Transform: its world position is the new pivot, in pixels.
        const Vec2 pivotPixels(t.position());
        if (finite(pivotPixels)) m_anchoredPosition = pivotPixels / scale - reference;
    }

    UIFrame f;
    f.size = (boxMax - boxMin) + m_sizeDelta;
    f.pivotPoint = reference + m_anchoredPosition;
    f.min = f.pivotPoint - f.size * m_pivot;
    f.scale = scale;

    // The layout is flat, so the Transform's present depth is carried over.
    const Vec3 world(f.pivotPoint * scale, t.position().z);
    const Vec3 local = t.parent() ? t.parent()->inverseTransformPoint(world) : world;
    // A parent scaled to nothing (a panel popping in) has no inverse: the Transform waits.
    const bool usable = std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z);
    if (usable && local != t.localPosition()) t.setLocalPosition(local);
    // Read back even when nothing was written, so a Transform left waiting is not taken for a move
    // at the next layout.
    m_writtenLocal = t.localPosition();
    m_laidOut = true;
    m_cached = true;
    // Taken after the write above, so that the layout's own change does not make the cached frame
    // stale.
    m_cachedVersion = t.version();
    m_cachedParent = parent;
    m_cachedFrame = f;
    return f;
}

GLOAM_COMPONENT_BEGIN(UIRect)
t.field("anchorMin", &UIRect::m_anchorMin);
t.field("anchorMax", &UIRect::m_anchorMax);
t.field("pivot", &UIRect::m_pivot);
t.field("anchoredPosition", &UIRect::m_anchoredPosition);
t.field("sizeDelta", &UIRect::m_sizeDelta);
GLOAM_COMPONENT_END

}  // namespace gloam
