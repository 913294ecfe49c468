#include "platform/ui/HorizontalLayout.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

#include <cmath>

namespace gloam {
namespace {

bool finite(const UIPadding& p) {
    return std::isfinite(p.left) && std::isfinite(p.right) && std::isfinite(p.top) && std::isfinite(p.bottom);
}

// The point of the element the row is aligned to, as fractions of its rectangle.
Vec2 alignmentPoint(ChildAlignment a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

// The rectangle of a child that takes a place in the row, or nullptr.
UIRect* placedRect(const SceneObject& child) {
    if (!child.activeSelf() || child.isPendingDestroy() || ui::componentOf<Canvas>(child)) return nullptr;
    return ui::componentOf<UIRect>(child);
}

// A child anchored to one point is as large as its sizeDelta; only one that is not (before
// its first arrangement) needs its parent's rectangle to know its size.
Vec2 sizeOf(UIRect& rect) { return rect.anchorMin() == rect.anchorMax() ? rect.sizeDelta() : rect.size(); }

}  // namespace

void UIPadding::describe(RecordBuilder<UIPadding>& r) {
    r.field("left", &UIPadding::left);
    r.field("right", &UIPadding::right);
    r.field("top", &UIPadding::top);
    r.field("bottom", &UIPadding::bottom);
}

void HorizontalLayout::awake() {
    if (!std::isfinite(m_spacing)) {
        log::warn("ui", "HorizontalLayout on '{}': spacing is not finite; 0 is used", sceneObject().path());
        m_spacing = 0.0f;
    }
    if (!finite(m_padding)) {
        log::warn("ui", "HorizontalLayout on '{}': padding is not finite; none is used", sceneObject().path());
        m_padding = UIPadding{};
    }
}

void HorizontalLayout::onEnable() {
    if (auto* events = UIEventSystem::of(scene())) events->addLayoutGroup(*this);
}

void HorizontalLayout::onDisable() {
    if (auto* events = UIEventSystem::of(scene())) events->removeLayoutGroup(*this);
}

void HorizontalLayout::setSpacing(float spacing) {
    if (!std::isfinite(spacing)) {
        log::warn("ui", "HorizontalLayout on '{}': spacing {} refused; it stays {}", sceneObject().path(), spacing,
                  m_spacing);
        return;
    }
    m_spacing = spacing;
}

void HorizontalLayout::setPadding(const UIPadding& padding) {
    if (!finite(padding)) {
        log::warn("ui", "HorizontalLayout on '{}': padding that is not finite refused; it stays", sceneObject().path());
        return;
    }
    m_padding = padding;
}

void HorizontalLayout::setChildAlignment(ChildAlignment alignment) { m_childAlignment = alignment; }

float HorizontalLayout::rowWidth() const {
    float width = 0.0f;
    int placed = 0;
    for (const Transform* child : transform().children())
        if (UIRect* rect = placedRect(child->sceneObject())) {
            width += sizeOf(*rect).x;
            ++placed;
        }
    return placed > 1 ? width + m_spacing * static_cast<float>(placed - 1) : width;
}

void HorizontalLayout::arrange() {
    // Offsets from the anchor point, so they hold whatever the element's own size: the
    // row's left edge sits padding.left from the left edge when aligned left, padding.right
    // short of the right edge when aligned right, and between the two when centred.
    const Vec2 anchor = alignmentPoint(m_childAlignment);
    float x = m_padding.left * (1.0f - anchor.x) - (m_padding.right + rowWidth()) * anchor.x;
    for (const Transform* child : transform().children()) {
        UIRect* rect = placedRect(child->sceneObject());
        if (!rect) continue;
        const Vec2 size = sizeOf(*rect);
        const float bottom = m_padding.bottom * (1.0f - anchor.y) - (m_padding.top + size.y) * anchor.y;
        const Vec2 position = Vec2(x, bottom) + size * rect->pivot();
        // Only what differs is written: each write lays the child out again.
        if (rect->anchorMin() != anchor || rect->anchorMax() != anchor) rect->setAnchors(anchor, anchor);
        if (rect->sizeDelta() != size) rect->setSizeDelta(size);
        if (rect->anchoredPosition() != position) rect->setAnchoredPosition(position);
        x += size.x + m_spacing;
    }
}

GLOAM_COMPONENT_BEGIN(HorizontalLayout)
t.field("spacing", &HorizontalLayout::m_spacing);
t.field("padding", &HorizontalLayout::m_padding);
t.field("childAlignment", &HorizontalLayout::m_childAlignment);
GLOAM_COMPONENT_END

}  // namespace gloam
