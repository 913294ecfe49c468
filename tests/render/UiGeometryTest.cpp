// The part of a filled image that shows, and aspect fitting, without a GL context.

#include "platform/render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace gloam::ui {
namespace {

// Checks fillShape and fitAspect by plain geometry, with fills measured in a unit square whose y
// runs up. Each fill case is judged twice: areaOf must give the expected share, and covers must
// put sample points inside or outside, which tells apart shapes of equal area such as bars from
// the left and from the right. Both helpers rely on the sign of this cross product, positive when
// b lies anticlockwise of a, so they need convex polygons with their corners listed anticlockwise.
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Sums half the cross product of each corner with the next, the modulo closing the loop. For the
// unit square from (0, 0) the terms are 0, 0.5, 0.5 and 0, so 1. Clockwise polygons would
// subtract, overlapping ones count twice, and no polygons give 0.
float areaOf(const FillShape& s) {
    float area = 0;
    for (int p = 0; p < s.polygons; ++p)
        for (int i = 0; i < s.corners[p]; ++i)
            area += 0.5f * cross(s.points[p][i], s.points[p][(i + 1) % s.corners[p]]);
    return area;
}

// A point is in a convex polygon when it lies left of every edge or on it, so borders count as
// covered. For the edge (0, 0) to (1, 0) and the point (0.5, 0.5) the cross product is 0.5, which
// passes.
bool covers(const FillShape& s, Vec2 point) {
    for (int p = 0; p < s.polygons; ++p) {
        bool inside = true;
        for (int i = 0; i < s.corners[p] && inside; ++i)
            inside = cross(s.points[p][(i + 1) % s.corners[p]] - s.points[p][i], point - s.points[p][i]) >= 0;
        if (inside) return true;
    }
    return false;
}

TEST(UiGeometryTest, AFillShowsTheShareOfItsRectangleThatItsMethodOriginAndTurnGive) {
    struct Case {
        const char* what;
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float amount;
        float area;
        std::initializer_list<Vec2> inside, outside;
    };
    // The radial cuts are symmetric, so their areas are easy to state: half of a quarter turn at
    // the bottom-left corner ends on the diagonal, leaving area 0.5 with (0.2, 0.8) above it and
    // (0.8, 0.2) below.
    const Case cases[] = {
        {"bar from the left", FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, 0.3f, {{0.2f, 0.5f}}, {{0.4f, 0.5f}}},
        {"bar from the right", FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, 0.3f, {{0.8f, 0.5f}}, {{0.6f, 0.5f}}},
        {"bar from the bottom", FillMethod::Vertical, FillOrigin::Bottom, true, 0.6f, 0.6f, {{0.5f, 0.5f}}, {{0.5f, 0.7f}}},
        {"bar from the top", FillMethod::Vertical, FillOrigin::Top, true, 0.25f, 0.25f, {{0.5f, 0.9f}}, {{0.5f, 0.7f}}},
        {"quarter turn clockwise from the top", FillMethod::Radial360, FillOrigin::Top, true, 0.25f, 0.25f,
         {{0.7f, 0.7f}}, {{0.3f, 0.7f}, {0.7f, 0.3f}}},
        {"quarter turn anticlockwise from the top", FillMethod::Radial360, FillOrigin::Top, false, 0.25f, 0.25f,
         {{0.3f, 0.7f}}, {{0.7f, 0.7f}}},
        {"three quarters clockwise from the bottom", FillMethod::Radial360, FillOrigin::Bottom, true, 0.75f, 0.75f,
         {{0.3f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}}, {{0.7f, 0.3f}}},
        {"half of a half turn over the bottom", FillMethod::Radial180, FillOrigin::Bottom, true, 0.5f, 0.5f,
         {{0.3f, 0.5f}}, {{0.7f, 0.5f}}},
        {"half of a quarter turn at the bottom-left corner", FillMethod::Radial90, FillOrigin::Left, true, 0.5f, 0.5f,
         {{0.2f, 0.8f}}, {{0.8f, 0.2f}}},
        {"half of a quarter turn at the top-right corner, anticlockwise", FillMethod::Radial90, FillOrigin::Right, false,
         0.5f, 0.5f, {{0.2f, 0.9f}}, {{0.9f, 0.2f}}},
        {"full", FillMethod::Radial180, FillOrigin::Top, true, 1.0f, 1.0f, {{0.01f, 0.01f}, {0.99f, 0.99f}}, {}},
        {"above full is full", FillMethod::Horizontal, FillOrigin::Left, true, 7.0f, 1.0f, {{0.99f, 0.5f}}, {}},
        {"empty", FillMethod::Radial360, FillOrigin::Top, true, 0.0f, 0.0f, {}, {{0.5f, 0.9f}}},
        {"not a number shows nothing", FillMethod::Vertical, FillOrigin::Bottom, true,
         std::numeric_limits<float>::quiet_NaN(), 0.0f, {}, {{0.5f, 0.1f}}},
    };
    for (const Case& c : cases) {
        const FillShape s = fillShape(c.method, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(areaOf(s), c.area, 1e-4f) << c.what;
        for (Vec2 p : c.inside) EXPECT_TRUE(covers(s, p)) << c.what << " covers (" << p.x << ", " << p.y << ")";
        for (Vec2 p : c.outside) EXPECT_FALSE(covers(s, p)) << c.what << " leaves (" << p.x << ", " << p.y << ")";
    }
}

TEST(UiGeometryTest, FittingAnAspectCentresTheLargestRectangleAndIgnoresUnusableAspects) {
    // This rectangle's own aspect is 2. Aspect 1 is limited by the height, giving 100x100 with the
    // spare 100 split into 50 on each side; aspect 4 is limited by the width, giving 200 / 4 = 50
    // high with 25 below.
    const ScreenRect wide{{0, 0}, {200, 100}};
    const ScreenRect square = fitAspect(wide, 1.0f);
    EXPECT_EQ(square.min, Vec2(50, 0));
    EXPECT_EQ(square.size, Vec2(100, 100));
    const ScreenRect flat = fitAspect(wide, 4.0f);
    EXPECT_EQ(flat.min, Vec2(0, 25));
    EXPECT_EQ(flat.size, Vec2(200, 50));
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(fitAspect(wide, bad).size, wide.size) << bad;
}

}  // namespace
}  // namespace gloam::ui
