// The plan of a view's shadows without GL: which lights get depth images, and projections
// that agree with the face the surface shader picks for each direction from a lamp.

#include "platform/render/ShadowMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace gloam {
namespace {

// Checks the shadow plan by arithmetic alone, so no window or GL context is needed. The first test
// hands lists of lights to the chooser and compares the indices it writes, in order. The other two
// build a light, ask for its shadow matrix and project world points through it, for a lamp's cube
// faces and for a spot's single image. This helper leaves direction and cone angle at their
// defaults, so the spot test sets them itself before asking for a matrix.
ViewLight light(LightType type, Vec3 position, float range, bool shadows) {
    ViewLight l;
    l.type = type;
    l.position = position;
    l.range = range;
    l.castShadows = shadows;
    return l;
}

// Where a world point lands in a depth image: x, y in -1..1 across it, z its depth.
Vec3 project(const Mat4& m, Vec3 world) {
    // Dividing by w turns clip coordinates into image coordinates, so the point must not lie in
    // the plane through the light where w is zero.
    const Vec4 p = m * Vec4(world, 1.0f);
    return Vec3(p) / p.w;
}

TEST(ShadowMaps, TheFlaggedLightsWhoseRangeReachesNearestToTheEyeAreChosen) {
    // A NaN position compares false with everything, so it would upset an ordering by distance
    // unless such a light is dropped first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 eye(0.0f);
    struct Case {
        const char* what;
        std::vector<ViewLight> lights;
        int max;
        std::vector<int> chosen;
    };
    // Distance less range explains the orders: in the first case 9-5, 3-5 and 6-5 give 4, -2 and
    // 1, hence 1, 2, 0.
    const std::vector<Case> cases = {
        {"nearest reach first",
         {light(LightType::Point, {9, 0, 0}, 5, true), light(LightType::Spot, {3, 0, 0}, 5, true),
          light(LightType::Point, {6, 0, 0}, 5, true)},
         4, {1, 2, 0}},
        {"a long reach counts: a far lamp of wide range before a near small one",
         {light(LightType::Point, {2, 0, 0}, 1, true), light(LightType::Point, {8, 0, 0}, 10, true)}, 4, {1, 0}},
        {"at most max", {light(LightType::Point, {1, 0, 0}, 5, true), light(LightType::Point, {2, 0, 0}, 5, true)}, 1, {0}},
        {"equal reaches keep their order",
         {light(LightType::Point, {0, 3, 0}, 5, true), light(LightType::Point, {3, 0, 0}, 5, true)}, 4, {0, 1}},
        {"unflagged, directional, rangeless and unplaced lights get none",
         {light(LightType::Point, {1, 0, 0}, 5, false), light(LightType::Directional, {0, 0, 0}, 5, true),
          light(LightType::Spot, {1, 0, 0}, 0, true), light(LightType::Point, {nan, 0, 0}, 5, true),
          light(LightType::Spot, {4, 0, 0}, 5, true)},
         4, {4}},
        {"never more than the images hold", std::vector<ViewLight>(9, light(LightType::Point, {1, 0, 0}, 5, true)), 50,
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        int out[kMaxShadowLights];
        // The last case asks for 50 of nine lights, yet out has room for kMaxShadowLights, so the
        // callee must clamp. Entries past n stay unset and are not read.
        const int n = chooseShadowLights(c.lights, eye, c.max, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.chosen) << c.what;
    }
}

TEST(ShadowMaps, EveryDirectionFromALampLandsInsideTheFaceThatTheShaderPicks) {
    const ViewLight lamp = light(LightType::Point, {2, 3, -1}, 10, true);
    // The image spans 2 units, so a texel is 2/256; keeping three texels free at each edge gives a
    // bound of about 0.9767.
    const int size = 256;
    // The face's own square, inside the image's edge texels, with a little slack.
    const float inside = 1.0f - 2.0f * 3.0f / size + 1e-4f;
    int faces[kCubeFaces] = {};
    // A fixed seed gives the same sequence on each run, so a failing direction can be found again
    // by its index.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned overflow wraps by definition. The shift leaves 24 bits, which a float holds
        // exactly, and the scaling maps them to -1 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
    };
    for (int i = 0; i < 2000; ++i) {
        Vec3 d(next(), next(), next());
        // Normalising a vector of almost no length would divide by nearly zero.
        if (glm::length(d) < 1e-3f) continue;
        d = glm::normalize(d);
        const int face = cubeFaceOf(d);
        ++faces[face];
        const Mat4 m = shadowMatrix(lamp, face, size);
        // Both points lie on one ray within the lamp's range of 10, so they may differ in depth
        // but not in x and y.
        const Vec3 nearer = project(m, lamp.position + d * 2.0f);
        const Vec3 farther = project(m, lamp.position + d * 6.0f);
        ASSERT_LE(std::abs(nearer.x), inside) << "direction " << i << " face " << face;
        ASSERT_LE(std::abs(nearer.y), inside) << "direction " << i << " face " << face;
        ASSERT_NEAR(nearer.x, farther.x, 1e-4f) << "one direction, one texel";
        ASSERT_NEAR(nearer.y, farther.y, 1e-4f);
        ASSERT_GT(nearer.z, -1.0f);
        ASSERT_LT(nearer.z, farther.z) << "depth grows away from the lamp";
        ASSERT_LT(farther.z, 1.0f);
    }
    // An even share would be about 333 of 2000; the floor of 200 shows that no face went untested.
    for (int f = 0; f < kCubeFaces; ++f) EXPECT_GT(faces[f], 200) << "face " << f << " is picked";
}

TEST(ShadowMaps, ASpotsImageHoldsItsWholeConeWithTheAxisInTheMiddle) {
    // Straight down is parallel to the usual up vector, where a careless view matrix would
    // collapse.
    for (const Vec3 direction : {Vec3(0, 0, 1), Vec3(0, -1, 0), Vec3(0.3f, 0.9f, -0.2f)}) {
        ViewLight s = light(LightType::Spot, {1, 2, 3}, 12, true);
        s.direction = glm::normalize(direction);
        s.cosOuter = std::cos(glm::radians(35.0f));
        const Mat4 m = shadowMatrix(s, 0, 512);
        const Vec3 axis = project(m, s.position + s.direction * 5.0f);
        EXPECT_NEAR(axis.x, 0.0f, 1e-4f);
        EXPECT_NEAR(axis.y, 0.0f, 1e-4f);
        // A ray along the cone's edge, turned about the axis.
        const Vec3 side = glm::normalize(glm::cross(s.direction, std::abs(s.direction.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
        const Vec3 up = glm::cross(side, s.direction);
        for (int k = 0; k < 8; ++k) {
            const float turn = glm::radians(45.0f * k);
            const Vec3 across = side * std::cos(turn) + up * std::sin(turn);
            const Vec3 edge = s.direction * std::cos(glm::radians(35.0f)) + across * std::sin(glm::radians(35.0f));
            const Vec3 p = project(m, s.position + edge * 5.0f);
            // At 45 degrees between the image's axes the larger coordinate is about 0.71 of the
            // cone's radius, which is why the lower bound is 0.6 and not nearer 1.
            EXPECT_LT(std::max(std::abs(p.x), std::abs(p.y)), 1.0f) << "the cone's edge lies inside the image";
            EXPECT_GT(std::max(std::abs(p.x), std::abs(p.y)), 0.6f) << "and the cone fills most of it";
        }
    }
}

}  // namespace
}  // namespace gloam
