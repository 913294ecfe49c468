#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace gloam::ui {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::array<Vec2, 4> kSquare{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

// Keeps the part of a convex polygon on the left of the line through `pivot` along `dir`.
int clipLeftOf(const Vec2* in, int n, Vec2* out, Vec2 pivot, Vec2 dir) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % n];
        const float da = cross(dir, a - pivot), db = cross(dir, b - pivot);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) out[m++] = a + (b - a) * (da / (da - db));
    }
    // A line cuts a convex polygon into one more corner at most: a square clipped twice has six.
    assert(m <= FillShape::kMaxCorners);
    return m;
}

void addPolygon(FillShape& s, const Vec2* points, int n) {
    if (n < 3) return;
    const int p = s.polygons++;
    s.corners[p] = n;
    std::copy(points, points + n, s.points[p].begin());
}

// The square's part within the counter-clockwise turn from `from` through `sweep` (at most
// half a turn) about `pivot`.
void addWedge(FillShape& s, Vec2 pivot, float from, float sweep) {
    std::array<Vec2, FillShape::kMaxCorners> a{}, b{};
    int n = clipLeftOf(kSquare.data(), 4, a.data(), pivot, direction(from));
    n = clipLeftOf(a.data(), n, b.data(), pivot, -direction(from + sweep));
    addPolygon(s, b.data(), n);
}

void addBar(FillShape& s, Vec2 min, Vec2 max) {
    const Vec2 corners[4] = {min, Vec2(max.x, min.y), max, Vec2(min.x, max.y)};
    addPolygon(s, corners, 4);
}

}  // namespace

FillShape fillShape(FillMethod method, FillOrigin origin, bool clockwise, float amount) {
    FillShape s;
    if (std::isnan(amount) || amount <= 0.0f) return s;
    if (amount >= 1.0f) {
        addPolygon(s, kSquare.data(), 4);
        return s;
    }
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == FillOrigin::Right) addBar(s, Vec2(1 - amount, 0), Vec2(1, 1));
            else addBar(s, Vec2(0, 0), Vec2(amount, 1));
            return s;
        case FillMethod::Vertical:
            if (origin == FillOrigin::Top) addBar(s, Vec2(0, 1 - amount), Vec2(1, 1));
            else addBar(s, Vec2(0, 0), Vec2(1, amount));
            return s;
        default: break;
    }

    Vec2 pivot(0.5f);
    float start = 0, range = 2 * kPi;
    if (method == FillMethod::Radial360) {
        const float towards[] = {kPi, 0, -kPi / 2, kPi / 2};  // Left, Right, Bottom, Top
        start = towards[static_cast<int>(origin)];
    } else if (method == FillMethod::Radial180) {
        // About the middle of the side, from one end of it over to the other.
        const Vec2 pivots[] = {Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0.5f, 0), Vec2(0.5f, 1)};
        const float inward[] = {0, kPi, kPi / 2, -kPi / 2};
        pivot = pivots[static_cast<int>(origin)];
        start = inward[static_cast<int>(origin)] + (clockwise ? kPi / 2 : -kPi / 2);
        range = kPi;
    } else {
        const Vec2 pivots[] = {Vec2(0, 0), Vec2(1, 1), Vec2(1, 0), Vec2(0, 1)};
        const float diagonal[] = {kPi / 4, -3 * kPi / 4, 3 * kPi / 4, -kPi / 4};
        pivot = pivots[static_cast<int>(origin)];
        start = diagonal[static_cast<int>(origin)] + (clockwise ? kPi / 4 : -kPi / 4);
        range = kPi / 2;
    }
    const float sweep = amount * range;
    // Clockwise from `start` is the counter-clockwise turn that ends there.
    const float from = clockwise ? start - sweep : start;
    if (sweep <= kPi) {
        addWedge(s, pivot, from, sweep);
    } else {
        addWedge(s, pivot, from, sweep / 2);
        addWedge(s, pivot, from + sweep / 2, sweep / 2);
    }
    return s;
}

ScreenRect fitAspect(const ScreenRect& r, float aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0f || !(r.size.x > 0.0f) || !(r.size.y > 0.0f)) return r;
    Vec2 size = r.size;
    if (size.x / size.y > aspect) size.x = size.y * aspect;
    else size.y = size.x / aspect;
    return {r.min + (r.size - size) * 0.5f, size};
}

}  // namespace gloam::ui
