#pragma once
// The root of a screen-space interface. Its elements are laid out in reference units;
// the canvas scales them to the screen by a factor that blends, in log space, between
// fitting the width (matchWidthOrHeight 0) and fitting the height (1) of
// referenceResolution. Canvases with a higher sortOrder are drawn, and hit, on top; among
// equal ones the later in hierarchy order is on top.
//
// The canvas places its own Transform at the screen centre with the scale factor as its
// scale, so the world position of an element below it is its pivot in screen pixels.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

struct UIFrame;

class Canvas : public Component {
    GLOAM_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    void onEnable() override;
    void onDisable() override;

    // Screen pixels per reference unit, for the current screen size.
    float scaleFactor();
    // The canvas size in reference units.
    Vec2 size();
    // The whole screen as a frame in reference units, pivot at its centre.
    UIFrame frame();
    // Recomputes the scale factor from the screen size and places the Transform.
    void refresh();

private:
    float m_scaleFactor = 1.0f;
    Vec2 m_screen{1280.0f, 720.0f};
    // What has been logged as unusable, so a bad value is reported once, not every frame.
    unsigned m_reported = 0;
};

}  // namespace gloam
