#pragma once
// Lays the children of an interface element out in a row, left to right in sibling order:
// each active child with a UIRect keeps its size and is placed `spacing` units after the
// one before, the row inset by `padding` and aligned inside the element by
// `childAlignment` (the row as a whole horizontally, each child on its own vertically).
// Inactive children, children about to be destroyed, children without a UIRect and
// children with a Canvas of their own take no place.
//
// The layout drives its children's rectangles: a placed child is anchored to the point of
// the element that the alignment names (so the row stays put when the element is resized)
// at its current size, keeping its own pivot.
//
// The row is arranged before the event system's layout pass of every frame and again just
// before the interface is drawn, so a child added, removed, activated or resized during a
// frame is in place in that frame's picture. Arranging writes only what differs, so a row
// that is in place costs a few comparisons a child.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class UIRect;

enum class ChildAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
GLOAM_ENUM_NAMES(ChildAlignment, {"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4},
                 {"Right", 5}, {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8})

// Insets from the edges of an element, in reference units.
struct UIPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    bool operator==(const UIPadding&) const = default;
    GLOAM_RECORD(UIPadding);
};

class HorizontalLayout : public Component {
    GLOAM_COMPONENT(HorizontalLayout)
public:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    float spacing() const { return m_spacing; }
    const UIPadding& padding() const { return m_padding; }
    ChildAlignment childAlignment() const { return m_childAlignment; }
    // Values that are not finite are refused with a log line. The row follows at the next
    // arrangement.
    void setSpacing(float spacing);
    void setPadding(const UIPadding& padding);
    void setChildAlignment(ChildAlignment alignment);

    // Places the children now.
    void arrange();

private:
    // The width of the row of placed children, spacing included.
    float rowWidth() const;

    float m_spacing = 0.0f;
    UIPadding m_padding;
    ChildAlignment m_childAlignment = ChildAlignment::TopLeft;
};

}  // namespace gloam
