// The CPU depth image of solid boxes: it may hide only what no ray from the eye can reach.

#include "platform/render/OcclusionBuffer.h"
#include "platform/render/RenderList.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <random>
#include <vector>

namespace gloam {
namespace {

// Poses occlusion questions with hand-built scenes and compares the answers with geometry worked
// out apart from the buffer. For each view, begin takes the matrix and eye, addBox draws the
// occluders, and mayBeVisible is then asked about world-space boxes. The error allowed is
// one-sided: calling a covered object visible only costs a draw, while hiding one that can be seen
// fails the test. The first tests use fixed scenes and broken input; the last checks hidden boxes
// in random rooms by casting segments at them from the eye.
Mat4 boxModel(Vec3 centre, Vec3 size, float yawDegrees = 0.0f) {
    Mat4 m = glm::translate(Mat4(1.0f), centre);
    m = glm::rotate(m, glm::radians(yawDegrees), Vec3(0, 1, 0));
    return glm::scale(m, size);
}

// Size is the full extent, so half goes to each side: centre (0, 1, -8) with size 1 gives z from
// -8.5 to -7.5.
WorldBox around(Vec3 centre, Vec3 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

struct View {
    Vec3 eye;
    Mat4 viewProjection;
};

// The eye travels with the matrix because begin takes both, and they have to agree. World up is
// +Y, so looking straight up or down would leave lookAt without a sideways axis.
View lookingFrom(Vec3 eye, Vec3 at, float aspect = 16.0f / 9.0f) {
    return {eye, glm::perspective(glm::radians(60.0f), aspect, 0.05f, 200.0f) * glm::lookAt(eye, at, Vec3(0, 1, 0))};
}

TEST(OcclusionBufferTest, HidesOnlyWhatLiesWhollyBehindTheBoxes) {
    const View view = lookingFrom({0, 1.5f, 0}, {0, 1.5f, -10});
    struct Case {
        const char* what;
        std::vector<Mat4> occluders;
        WorldBox object;
        bool visible;
    };
    // Spans x -5 to 5 and y 0 to 3, with its near face at z = -4.95.
    const Mat4 wall = boxModel({0, 1.5f, -5}, {10, 3, 0.1f});
    // Two halves of a wall with a slit 4 mm wide between them, far narrower than a pixel
    // of the image at that distance.
    const Mat4 leftHalf = boxModel({-2.502f, 1.5f, -5}, {5, 3, 0.1f});
    // The inner edges lie at x = -0.002 and 0.002. Seen from 5 m away, the gap opens to about 16
    // mm at the pole's distance of 20 m, wider than the 10 mm pole, so the pole really is in
    // sight.
    const Mat4 rightHalf = boxModel({2.502f, 1.5f, -5}, {5, 3, 0.1f});
    // The eye is 1.5 high. The 4 m wall ends at x = 2, so its shadow reaches x = 2 * 8.5 / 4.95 =
    // 3.4 at the crate's back, short of the crate's side at 3.5; the 10 m wall covers it. The tall
    // crate's top is at 3.9, above the sight line over the wall, which is at about 3.8 by z =
    // -7.5.
    const Case cases[] = {
        {"a crate behind the wall", {wall}, around({0, 1, -8}, Vec3(1)), false},
        {"a crate before the wall", {wall}, around({0, 1, -3}, Vec3(1)), true},
        {"a crate that rises over the wall", {wall}, around({0, 3.4f, -8}, Vec3(1)), true},
        {"a crate beside the wall's end", {boxModel({0, 1.5f, -5}, {4, 3, 0.1f})}, around({4, 1, -8}, Vec3(1)), true},
        {"the same crate behind a longer wall", {wall}, around({4, 1, -8}, Vec3(1)), false},
        {"a thin pole behind a slit", {leftHalf, rightHalf}, around({0, 1.5f, -20}, {0.01f, 3, 0.01f}), true},
        {"the wall itself", {wall}, around({0, 1.5f, -5}, {10, 3, 0.1f}), true},
        {"a box round the eye hides nothing", {boxModel({0, 1.5f, 0}, Vec3(4))}, around({0, 1, -8}, Vec3(1)), true},
        {"a crate the near plane cuts", {wall}, around({0, 1.5f, 0}, Vec3(0.2f)), true},
        {"no occluders", {}, around({0, 1, -8}, Vec3(1)), true},
        {"a box with no size hides nothing", {boxModel({0, 1.5f, -5}, {10, 3, 0})}, around({0, 1, -8}, Vec3(1)), true},
    };
    OcclusionBuffer buffer;
    for (const Case& c : cases) {
        // One buffer serves all cases, so begin has to drop the boxes of the case before; a
        // leftover wall would hide the crate in the case with no occluders.
        buffer.begin(view.viewProjection, view.eye, 256, 144);
        for (const Mat4& m : c.occluders) buffer.addBox(m);
        EXPECT_EQ(buffer.mayBeVisible(c.object), c.visible) << c.what;
    }
}

TEST(OcclusionBufferTest, BadInputHidesNothing) {
    const View view = lookingFrom({0, 1.5f, 0}, {0, 1.5f, -10});
    OcclusionBuffer buffer;
    EXPECT_TRUE(buffer.mayBeVisible(around({0, 1, -8}, Vec3(1)))) << "before any view";
    buffer.begin(view.viewProjection, view.eye, 256, 144);
    Mat4 broken = boxModel({0, 1.5f, -5}, {10, 3, 0.1f});
    // Column 3 holds the translation, so this one value spoils the x of every corner.
    broken[3][0] = NAN;
    buffer.addBox(broken);
    EXPECT_TRUE(buffer.mayBeVisible(around({0, 1, -8}, Vec3(1))));
    // This intact wall could hide a crate, so the answer below depends on the NaN object alone.
    buffer.addBox(boxModel({0, 1.5f, -5}, {10, 3, 0.1f}));
    EXPECT_TRUE(buffer.mayBeVisible({Vec3(NAN), Vec3(NAN)}));
}

// Whether the segment from `from` to just short of `to` passes through the box `model`.
bool segmentHits(const Mat4& model, Vec3 from, Vec3 to) {
    // In the box's own space the wall is the cube from -0.5 to 0.5, however it was turned or
    // stretched. The mapping is affine, so a fraction along the segment means the same in both
    // spaces.
    const Mat4 inverse = glm::inverse(model);
    const Vec3 a = Vec3(inverse * Vec4(from, 1.0f)), b = Vec3(inverse * Vec4(to, 1.0f));
    const Vec3 d = b - a;
    // Stopping just short of the end keeps a box that only begins at the target point from
    // counting as a blocker.
    float enter = 0.0f, leave = 1.0f - 1e-4f;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to these two faces would divide by nearly zero. It either runs
        // outside them and misses, or this axis sets no limit.
        if (std::abs(d[axis]) < 1e-9f) {
            if (std::abs(a[axis]) > 0.5f) return false;
            continue;
        }
        float t0 = (-0.5f - a[axis]) / d[axis], t1 = (0.5f - a[axis]) / d[axis];
        // Going towards -z the far face comes first: for a wall 0.1 thick at z = -5 and a segment
        // from 0 to -10, t0 = 0.505 and t1 = 0.495 before the swap.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave;
}

bool onScreen(const Mat4& viewProjection, Vec3 p) {
    const Vec4 c = viewProjection * Vec4(p, 1.0f);
    // Tested in clip space before any division by w; w > 0 rejects points behind the eye.
    return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && c.z >= -c.w && c.z <= c.w;
}

// Rooms of random walls seen from random places: every point on a hidden object's box that
// lies in the view must have a wall on its way to the eye.
TEST(OcclusionBufferTest, WhatItHidesNoRayReaches) {
    // A fixed seed repeats the same rooms in each run of one build, so the scene and object
    // numbers of a failure can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto in = [&](float lo, float hi) { return lo + (hi - lo) * unit(random); };
    OcclusionBuffer buffer;
    int hidden = 0, asked = 0;
    for (int scene = 0; scene < 60; ++scene) {
        std::vector<Mat4> walls;
        for (int w = 0; w < 14; ++w)
            walls.push_back(boxModel({in(-12, 12), in(0.5f, 2.5f), in(-12, 12)}, {in(0.5f, 8), in(1, 4), in(0.05f, 0.6f)},
                                     in(0, 360)));
        // Walls split by a slit up to 3 cm wide, across or along: slanted on the screen, and
        // often narrower than a pixel of the image.
        for (int w = 0; w < 6; ++w) {
            const Vec3 centre(in(-8, 8), in(1, 2), in(-8, 8));
            const float yaw = in(0, 360), gap = in(0, 0.03f);
            const bool across = w % 2 == 0;
            const Vec3 size = across ? Vec3(6, 1.5f, 0.2f) : Vec3(3, 3, 0.2f);
            // Each half moves out by half its own extent plus half the gap: with a gap of 0.02 the
            // inner edges stand 0.01 either side of the centre.
            const Vec3 offset = across ? Vec3(0, 0.75f + gap * 0.5f, 0) : Vec3(1.5f + gap * 0.5f, 0, 0);
            // The offset must turn by the same yaw as the halves, or they would slide past each
            // other and the slit would change its width.
            const Mat4 turn = glm::rotate(Mat4(1.0f), glm::radians(yaw), Vec3(0, 1, 0));
            for (float side : {-1.0f, 1.0f})
                walls.push_back(boxModel(centre + Vec3(turn * Vec4(offset * side, 0.0f)), size, yaw));
        }
        const Vec3 eye(in(-3, 3), in(0.5f, 2.5f), in(-3, 3));
        const float yaw = in(0, 6.2832f);
        const View view = lookingFrom(eye, eye + Vec3(std::sin(yaw), in(-0.3f, 0.3f), std::cos(yaw)), in(0.5f, 2.2f));
        // Widths cycle through 160, 208 and 256 and heights from 90 to 170, independently of the
        // view's aspect, so pixels need not be square.
        buffer.begin(view.viewProjection, view.eye, 160 + scene % 3 * 48, 90 + scene % 5 * 20);
        for (const Mat4& m : walls) buffer.addBox(m);
        for (int o = 0; o < 80; ++o) {
            const Vec3 size(in(0.02f, 1.5f), in(0.02f, 1.5f), in(0.02f, 1.5f));
            const WorldBox object = around({in(-15, 15), in(0, 3), in(-15, 15)}, size);
            ++asked;
            // An answer of "visible" is not checked, since it may be overcautious.
            if (buffer.mayBeVisible(object)) continue;
            ++hidden;
            constexpr int kSteps = 5;
            for (int i = 0; i <= kSteps; ++i)
                for (int j = 0; j <= kSteps; ++j)
                    for (int k = 0; k <= kSteps; ++k) {
                        // Six values on each axis give 216 points, with the box's corners among
                        // them.
                        const Vec3 f(i / float(kSteps), j / float(kSteps), k / float(kSteps));
                        const Vec3 p = object.min + (object.max - object.min) * f;
                        // A hidden box may stick out of the picture; no wall has to cover the part
                        // outside it.
                        if (!onScreen(view.viewProjection, p)) continue;
                        bool blocked = false;
                        for (const Mat4& m : walls) blocked = blocked || segmentHits(m, eye, p);
                        ASSERT_TRUE(blocked) << "scene " << scene << " object " << o << " point " << p.x << ","
                                             << p.y << "," << p.z << " can be seen but was hidden";
                    }
        }
    }
    // The walls hide a fair share, so the check above was asked about many objects.
    EXPECT_GT(hidden, asked / 10);
}

}  // namespace
}  // namespace gloam
