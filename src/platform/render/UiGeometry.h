#pragma once
// The shapes the interface drawing cuts its quads to, as plain geometry (no GL): the part
// of a filled image its fill amount shows, and a rectangle fitted to a picture's aspect.
//
// Fills are worked out in the unit square of the image's rectangle (0,0 bottom-left), so a
// wedge of a wide bar turns through the square's angles, not the screen's:
//   Horizontal   a bar from the Left (or from the Right when fillOrigin is Right)
//   Vertical     a bar from the Bottom (or from the Top when fillOrigin is Top)
//   Radial360    a wedge about the centre, starting towards fillOrigin's side
//   Radial180    a half-turn about the middle of fillOrigin's side
//   Radial90     a quarter-turn about the corner where fillOrigin's side begins when the
//                rectangle is walked clockwise (Left: bottom-left, Top: top-left, Right:
//                top-right, Bottom: bottom-right)
// Radial fills turn clockwise when fillClockwise is set.

#include "platform/core/Types.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

#include <array>

namespace gloam::ui {

// Up to two convex polygons (a wedge past a half turn is cut in two), corners counter-
// clockwise, in the unit square.
struct FillShape {
    static constexpr int kMaxCorners = 8;
    int polygons = 0;
    std::array<int, 2> corners{};
    std::array<std::array<Vec2, kMaxCorners>, 2> points{};
};

// What a filled image shows of its rectangle. An amount that is not a number shows
// nothing; amounts are clamped to 0..1.
FillShape fillShape(FillMethod method, FillOrigin origin, bool clockwise, float amount);

// The largest rectangle of `aspect` (width / height) centred in `r`; `r` itself when the
// aspect is not a positive finite number.
ScreenRect fitAspect(const ScreenRect& r, float aspect);

}  // namespace gloam::ui
