#include "platform/render/OcclusionBuffer.h"

#include "platform/render/RenderList.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr int kMaxPolygon = 8;

bool finite(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Corner k of the unit cube about the origin: bit 0 picks +x, bit 1 +y, bit 2 +z.
Vec3 cubeCorner(int k) { return Vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f); }

// What lies on the eye's side of GL's near plane (z >= -w) of a convex polygon in clip space.
int clipToNearPlane(const Vec4* in, int count, Vec4* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vec4& a = in[i];
        const Vec4& b = in[(i + 1) % count];
        const float da = a.z + a.w, db = b.z + b.w;
        if (da >= 0) out[n++] = a;
        if ((da >= 0) != (db >= 0)) out[n++] = a + (b - a) * (da / (da - db));
    }
    return n;
}

// floor(v) as a pixel index, held to [-1, size] so that far-off corners cannot overflow.
int floorIndex(float v, int size) {
    return static_cast<int>(std::floor(std::clamp(v, -1.0f, static_cast<float>(size))));
}

}  // namespace

void OcclusionBuffer::begin(const Mat4& viewProjection, Vec3 eye, int width, int height) {
    m_viewProjection = viewProjection;
    m_eye = eye;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_depth.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0f);
}

void OcclusionBuffer::addBox(const Mat4& model) {
    if (m_depth.empty() || !finite(model)) return;
    const float det = glm::determinant(model);
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return;
    const Vec3 eye = Vec3(glm::inverse(model) * Vec4(m_eye, 1.0f));
    const Mat4 toClip = m_viewProjection * model;
    Vec4 clip[8];
    for (int k = 0; k < 8; ++k) clip[k] = toClip * Vec4(cubeCorner(k), 1.0f);
    // The faces whose outside holds the eye; from inside the box there are none.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const float outward = side ? eye[axis] - 0.5f : -0.5f - eye[axis];
            if (!(outward > 0)) continue;
            const int fixed = side << axis;
            const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
            const Vec4 face[4] = {clip[fixed], clip[fixed | u], clip[fixed | u | v], clip[fixed | v]};
            drawPolygon(face, 4);
        }
    }
}

void OcclusionBuffer::drawPolygon(const Vec4* corners, int count) {
    Vec4 clipped[kMaxPolygon];
    const int n = clipToNearPlane(corners, count, clipped);
    if (n < 3) return;
    Vec3 screen[kMaxPolygon];
    for (int i = 0; i < n; ++i) {
        const Vec4& c = clipped[i];
        if (!(c.w > 1e-6f)) return;
        const float inverseW = 1.0f / c.w;
        screen[i] = Vec3((c.x * inverseW * 0.5f + 0.5f) * static_cast<float>(m_width),
                         (c.y * inverseW * 0.5f + 0.5f) * static_cast<float>(m_height), inverseW);
    }
    fillConvex(screen, n);
}

void OcclusionBuffer::fillConvex(const Vec3* screen, int count) {
    // Twice the signed area; the corners are put counter-clockwise.
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const Vec3& a = screen[i];
        const Vec3& b = screen[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    if (!(std::abs(area) > 1e-6f)) return;
    Vec3 p[kMaxPolygon];
    for (int i = 0; i < count; ++i) p[i] = area > 0 ? screen[i] : screen[count - 1 - i];

    // 1 / w across the face: depth = a x + b y + c, from the widest fan triangle.
    int best = 1;
    float bestArea = 0;
    for (int i = 1; i + 1 < count; ++i) {
        const Vec3 e1 = p[i] - p[0], e2 = p[i + 1] - p[0];
        const float twice = std::abs(e1.x * e2.y - e1.y * e2.x);
        if (twice > bestArea) bestArea = twice, best = i;
    }
    const Vec3 e1 = p[best] - p[0], e2 = p[best + 1] - p[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (!(std::abs(det) > 1e-9f)) return;
    const float ga = (e1.z * e2.y - e2.z * e1.y) / det;
    const float gb = (e2.z * e1.x - e1.z * e2.x) / det;
    const float gc = p[0].z - ga * p[0].x - gb * p[0].y;
    // The farthest the face gets within a pixel lies half a pixel off its centre each way.
    const float pixelSlack = 0.5f * (std::abs(ga) + std::abs(gb));

    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
    }
    // Pixels wholly inside lie within the outline's whole pixels.
    const int x0 = std::max(0, floorIndex(std::ceil(minX), m_width));
    const int x1 = std::min(m_width - 1, floorIndex(maxX, m_width) - 1);
    const int y0 = std::max(0, floorIndex(std::ceil(minY), m_height));
    const int y1 = std::min(m_height - 1, floorIndex(maxY, m_height) - 1);
    if (x0 > x1 || y0 > y1) return;

    // Edge i's function is >= 0 inside; a whole pixel is inside when the value at its centre
    // clears the most the function changes within half a pixel.
    float ex[kMaxPolygon], ey[kMaxPolygon], rowStart[kMaxPolygon], margin[kMaxPolygon];
    const float cx = static_cast<float>(x0) + 0.5f;
    for (int i = 0; i < count; ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % count];
        ex[i] = b.x - a.x;
        ey[i] = b.y - a.y;
        margin[i] = 0.5f * (std::abs(ex[i]) + std::abs(ey[i]));
        rowStart[i] = ex[i] * (static_cast<float>(y0) + 0.5f - a.y) - ey[i] * (cx - a.x);
    }
    for (int y = y0; y <= y1; ++y) {
        float e[kMaxPolygon];
        for (int i = 0; i < count; ++i) e[i] = rowStart[i];
        float* row = &m_depth[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        const float centreY = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            bool inside = true;
            for (int i = 0; i < count; ++i) inside &= e[i] >= margin[i];
            if (inside) {
                const float farthest = ga * (static_cast<float>(x) + 0.5f) + gb * centreY + gc - pixelSlack;
                row[x] = std::max(row[x], farthest);
            }
            for (int i = 0; i < count; ++i) e[i] -= ey[i];
        }
        for (int i = 0; i < count; ++i) rowStart[i] += ex[i];
    }
}

bool OcclusionBuffer::mayBeVisible(const WorldBox& box) const {
    if (m_depth.empty()) return true;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY, nearest = 0;
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner(k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z);
        const Vec4 c = m_viewProjection * Vec4(corner, 1.0f);
        // Reaching the near plane, or not a place at all: nothing can be said.
        if (!(c.w > 1e-6f) || !(c.z + c.w >= 0)) return true;
        const float inverseW = 1.0f / c.w;
        const float x = (c.x * inverseW * 0.5f + 0.5f) * static_cast<float>(m_width);
        const float y = (c.y * inverseW * 0.5f + 0.5f) * static_cast<float>(m_height);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        nearest = std::max(nearest, inverseW);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return true;
    // Every pixel the box's outline can touch.
    const int x0 = std::max(0, floorIndex(minX, m_width));
    const int x1 = std::min(m_width - 1, floorIndex(maxX, m_width));
    const int y0 = std::max(0, floorIndex(minY, m_height));
    const int y1 = std::min(m_height - 1, floorIndex(maxY, m_height));
    if (x0 > x1 || y0 > y1) return false;  // wholly off the screen
    for (int y = y0; y <= y1; ++y) {
        const float* row = &m_depth[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        for (int x = x0; x <= x1; ++x)
            if (row[x] <= nearest) return true;
    }
    return false;
}

}  // namespace gloam
