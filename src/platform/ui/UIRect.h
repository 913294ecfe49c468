#pragma once
// The rectangle of an interface element, laid out inside the rectangle of its parent (the
// nearest ancestor with a UIRect or a Canvas):
//   anchorMin, anchorMax   corners of the anchor box, as fractions of the parent rectangle
//   pivot                  the point of the own rectangle that is positioned, 0..1
//   anchoredPosition       pivot offset from the anchor box's reference point (the box
//                          lerped by the pivot), in reference units
//   sizeDelta              own size minus the anchor box's size, in reference units
// Reference units are the canvas's (pixels divided by its scale factor). Ancestors
// without a UIRect pass their parent's rectangle through unchanged.
//
// The element's Transform follows the layout: its world position is the pivot in screen
// pixels. Code that moves the Transform directly (re-parenting with the world pose kept,
// setting a world position) is taken over: the next layout derives anchoredPosition from
// where the Transform was put. Element rotation and scale are not part of the layout.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

// An axis-aligned rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges included; a rectangle with a negative or zero size contains nothing.
    bool contains(Vec2 p) const {
        return size.x > 0 && size.y > 0 && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x &&
               p.y <= min.y + size.y;
    }
};

// A laid-out rectangle in its canvas's reference units.
struct UIFrame {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 pivotPoint{0.0f};  // where the element's Transform sits
    float scale = 1.0f;     // screen pixels per reference unit
    ScreenRect toScreen() const { return {min * scale, size * scale}; }
    bool operator==(const UIFrame&) const = default;
};

class UIRect : public Component {
    GLOAM_COMPONENT(UIRect)
public:
    void awake() override;

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    // Setters lay the element out at once. Values that are not finite are refused with a
    // log line.
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);

    // The rectangle in screen pixels.
    ScreenRect screenRect();
    // The rectangle's size in reference units.
    Vec2 size();
    // A screen point in local coordinates: reference units from the pivot. False (local
    // untouched) when the point is not finite or the canvas has no usable scale.
    bool screenToLocal(Vec2 screen, Vec2& local);
    bool contains(Vec2 screenPoint);

    // The frame of any object: a canvas's whole screen, an element's own rectangle, or the
    // parent's for an object without a UIRect (the plain screen outside any canvas).
    // Lays out every UIRect on the way down from the canvas.
    static UIFrame frameOf(SceneObject& object);
    // Lays this element out inside its parent's frame and returns its own (the layout
    // pass of the event system walks the canvases top-down with it).
    UIFrame layoutIn(const UIFrame& parent);

private:
    // Keeps every vector finite; `what` names the field in the log line.
    bool accept(Vec2 v, const char* what) const;
    void relayout() {
        m_cached = false;
        frameOf(sceneObject());
    }

    Vec2 m_anchorMin{0.5f};
    Vec2 m_anchorMax{0.5f};
    Vec2 m_pivot{0.5f};
    Vec2 m_anchoredPosition{0.0f};
    Vec2 m_sizeDelta{100.0f, 100.0f};
    // The local position the layout last wrote; a different one means code moved it.
    Vec3 m_writtenLocal{0.0f};
    bool m_laidOut = false;
    // The last layout, valid while the parent frame and the Transform's version are the same.
    bool m_cached = false;
    uint64_t m_cachedVersion = 0;
    UIFrame m_cachedParent;
    UIFrame m_cachedFrame;
};

}  // namespace gloam
