// Camera rays and projections, headless (the screen size comes from the input model).

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <limits>

namespace gloam {
namespace {

// The fixture provides one unrotated camera in an otherwise empty scene. Rays and projections need
// no window, only the screen size given to the input model, which has to be set before any of them
// is computed. With 1280 by 720 the centre is pixel (640, 360), the value the tests below use.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.input().setScreenSize(Vec2(1280, 720));
        Scene& scene = runtime.scenes().loadEmpty("CameraTest");
        SceneObject& o = scene.createObject("Eye");
        camera = o.addComponent<Camera>();
    }
    Runtime runtime;
    // The scene object owns the camera; this pointer is good only as long as the scene made in
    // SetUp stays loaded.
    Camera* camera = nullptr;
};

// The two conversions are checked against each other: a pixel becomes a ray, a point on that ray
// is projected, and the pixel must come back. The camera is moved, turned and given its own field
// of view so that an error in any of these steps cannot cancel out at the origin.
TEST_F(CameraTest, ARayThroughAPixelProjectsBackOntoThatPixel) {
    camera->transform().setPosition(Vec3(1, 2, 3));
    camera->transform().setEulerAngles(Vec3(10, 30, 0));
    camera->fieldOfView = 50;
    // The second viewport covers only x from 640 to 1280 and y from 180 to 540. Pixels such as (0,
    // 0) and (100, 600) lie outside it and must still give a ray that leads back to them.
    const Vec4 viewports[] = {{0, 0, 1, 1}, {0.5f, 0.25f, 0.5f, 0.5f}};
    const Vec2 pixels[] = {{640, 360}, {0, 0}, {1279, 719}, {100, 600}, {900, 300}};
    for (const Vec4& viewport : viewports)
        for (Vec2 pixel : pixels) {
            camera->viewport = viewport;
            SCOPED_TRACE(::testing::Message() << "viewport " << viewport.x << "," << viewport.y << " pixel " << pixel.x
                                              << "," << pixel.y);
            Vec3 origin, direction;
            ASSERT_TRUE(camera->screenPointToRay(pixel, origin, direction));
            EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
            const Vec3 point = origin + direction * 7.0f;
            const Vec3 back = camera->worldToScreenPoint(point);
            EXPECT_NEAR(back.x, pixel.x, 0.05f);
            EXPECT_NEAR(back.y, pixel.y, 0.05f);
            // A point mirrored behind the camera can project onto the same pixel, so matching x
            // and y alone would not prove that the ray goes forward.
            EXPECT_GT(back.z, camera->nearClip) << "the point lies in front of the camera";
        }
}

TEST(MainCameraTest, TheCameraTaggedMainCameraElseTheFirstActiveByDepth) {
    struct Eye {
        const char* name;
        const char* tag;
        float depth;
        bool active;
        bool enabled;
    };
    // The cases spell out the order of choice: a usable camera with the tag wins regardless of
    // depth, the first in the hierarchy if there are several. Without one the lowest depth wins,
    // so Low at 1 beats High at 2, and equal depths again fall back to hierarchy order. A camera
    // is usable only if its object is active and the component is enabled.
    const struct {
        const char* what;
        std::vector<Eye> eyes;  // in hierarchy order
        const char* expected;   // nullptr: no main camera
    } cases[] = {
        {"the tagged camera, whatever its depth",
         {{"Low", "Untagged", -5, true, true}, {"Main", "MainCamera", 3, true, true}}, "Main"},
        {"the first of two tagged cameras", {{"A", "MainCamera", 9, true, true}, {"B", "MainCamera", 0, true, true}}, "A"},
        {"an inactive tagged camera does not count",
         {{"Main", "MainCamera", 0, false, true}, {"High", "Untagged", 2, true, true}, {"Low", "Untagged", 1, true, true}},
         "Low"},
        {"a disabled tagged camera does not count",
         {{"Main", "MainCamera", 0, true, false}, {"Other", "Untagged", 4, true, true}}, "Other"},
        {"equal depths: the first in the hierarchy",
         {{"First", "Untagged", 1, true, true}, {"Second", "Untagged", 1, true, true}}, "First"},
        {"no active camera", {{"Off", "MainCamera", 0, false, true}, {"Disabled", "Untagged", 0, true, false}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime runtime;
        Scene& scene = runtime.scenes().loadEmpty("Main");
        SceneObject& level = scene.createObject("Level");
        for (const Eye& e : c.eyes) {
            // The cameras hang below a parent, so a search that looked only at root objects would
            // find none of them.
            SceneObject& o = scene.createObject(e.name, &level.transform());
            o.setTag(e.tag);
            Camera* camera = o.addComponent<Camera>();
            camera->depth = e.depth;
            camera->setEnabled(e.enabled);
            o.setActive(e.active);
        }
        Camera* main = mainCamera(scene);
        // A null expectation has to be handled before the name comparison, which dereferences the
        // result.
        if (!c.expected) {
            EXPECT_EQ(main, nullptr);
            continue;
        }
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->sceneObject().name(), c.expected);
    }

    // The player template's camera is the main camera of a level, ahead of the monsters' own.
    setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    Runtime runtime;
    runtime.input().setScreenSize(Vec2(1280, 720));
    std::vector<DocError> errors;
    // The plain camera at depth -1 stands first in the file, so picking by file order would return
    // it instead of the player's.
    const bool loaded = runtime.scenes().loadFromText(
        "objects:\n  - {name: Security, components: [Camera: {depth: -1}]}\n  - template: Monster\n"
        "  - template: Player\n",
        "Level", &errors);
    // The variable is cleared right after loading and ahead of the assertions, since a failing
    // ASSERT leaves the test at once and would otherwise pass the setting on to later tests.
    unsetenv("GLOAM_ASSETS");
    for (const DocError& e : errors) ADD_FAILURE() << e.text();
    ASSERT_TRUE(loaded);
    Camera* main = mainCamera(*runtime.scene());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->sceneObject().path(), "Player/Body/PlayerCamera/Eye");
    // A tap's ray starts at the camera and goes through the pixel: the centre looks ahead.
    Vec3 origin, direction;
    ASSERT_TRUE(main->screenPointToRay(Vec2(640, 360), origin, direction));
    // The ray starts on the near plane, not at the camera's position, so at the screen centre the
    // two are nearClip apart.
    EXPECT_LT(glm::distance(origin, main->transform().position()), main->nearClip + 1e-3f);
    EXPECT_NEAR(glm::dot(direction, main->transform().forward()), 1.0f, 1e-5f);
}

TEST_F(CameraTest, TheScreenIsUprightAndNotMirrored) {
    camera->transform().setPosition(Vec3(0, 0, 0));  // looking along +z, +x to the right
    struct Case {
        Vec3 world;
        int sideX, sideY;  // -1 left/below the centre, 0 on it, +1 right/above
        float z;
    };
    // Only the side of the centre is compared, so the cases hold for any ordinary field of view.
    // Screen y grows upwards: a point above the axis must land above 360. The point behind the
    // camera still projects onto the centre, and only its negative z tells it from one in front.
    const Case cases[] = {
        {{0, 0, 5}, 0, 0, 5},
        {{1, 0, 5}, 1, 0, 5},
        {{-1, 0, 5}, -1, 0, 5},
        {{0, 1, 5}, 0, 1, 5},
        {{0, -1, 5}, 0, -1, 5},
        {{0, 0, -5}, 0, 0, -5},  // behind: a negative distance
    };
    for (const Case& c : cases) {
        const Vec3 s = camera->worldToScreenPoint(c.world);
        // Anything within half a pixel of the centre counts as being on it, which absorbs rounding
        // in the projection.
        auto side = [](float v, float centre) { return std::abs(v - centre) < 0.5f ? 0 : v > centre ? 1 : -1; };
        EXPECT_EQ(side(s.x, 640), c.sideX) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_EQ(side(s.y, 360), c.sideY) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.z, 1e-4f);
    }
    Vec3 origin, direction;
    ASSERT_TRUE(camera->screenPointToRay(Vec2(640, 360), origin, direction));
    EXPECT_NEAR(glm::distance(direction, Vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(origin, Vec3(0, 0, camera->nearClip)), 0.0f, 1e-4f) << "rays start on the near plane";
}

TEST_F(CameraTest, BrokenValuesGiveNoRayButNeverNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    camera->transform().setPosition(Vec3(0, 1, 0));
    Vec3 origin, direction;
    // The call reports failure but still fills both outputs. The camera stands at (0, 1, 0)
    // without rotation, so they must be that position and the +z axis, and a caller that ignores
    // the result gets no NaN from them.
    EXPECT_FALSE(camera->screenPointToRay(Vec2(nan, 10), origin, direction));
    EXPECT_EQ(origin, Vec3(0, 1, 0)) << "the camera's own position and axis stand in";
    EXPECT_EQ(direction, Vec3(0, 0, 1));

    camera->viewport = Vec4(0.2f, 0.2f, 0, 0);
    EXPECT_FALSE(camera->screenPointToRay(Vec2(10, 10), origin, direction)) << "an empty viewport";

    // The viewport is made valid again first, otherwise the empty one would refuse the ray before
    // the broken lens values came into play.
    camera->viewport = Vec4(0, 0, 1, 1);
    camera->fieldOfView = nan;
    camera->nearClip = -3;
    camera->farClip = 0;
    // With a NaN field of view, a negative near clip and a far clip of 0 a ray is still expected.
    // The checks afterwards ask only for finite numbers, so the substitute values themselves are
    // not fixed by this test.
    ASSERT_TRUE(camera->screenPointToRay(Vec2(100, 100), origin, direction));
    const Vec3 s = camera->worldToScreenPoint(Vec3(0.5f, 1.2f, 4));
    EXPECT_TRUE(std::isfinite(direction.x) && std::isfinite(origin.z) && std::isfinite(s.x) && std::isfinite(s.y));
}

}  // namespace
}  // namespace gloam
