// What a frame draws, read from the scene, and the few lights each object is shaded with.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessor.h"
#include "platform/render/RenderList.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

namespace gloam {
namespace {

// Checks how a scene becomes the lists a frame is drawn from, and how lights are narrowed down for
// a view or an object. The first tests feed chooseLights with hand-made view lights and need no
// scene. The others build objects in an empty scene, call gather, and read the draws, lights and
// cameras from the list. They gather again after changing the scene, and lightsInView returns
// indices into the lights of the latest gather.
ViewLight point(Vec3 position, float range, float intensity = 1.0f) {
    ViewLight l;
    l.type = LightType::Point;
    l.position = position;
    l.range = range;
    l.color = Vec3(intensity);
    return l;
}

// The angle is that of the whole cone, so the outer edge uses half of it and the inner edge three
// quarters of that half: 30 degrees gives 15 and 11.25. The direction must not be zero, as it is
// normalized.
ViewLight spot(Vec3 position, Vec3 direction, float angleDegrees, float range) {
    ViewLight l = point(position, range);
    l.type = LightType::Spot;
    l.direction = glm::normalize(direction);
    l.cosOuter = std::cos(glm::radians(angleDegrees) * 0.5f);
    l.cosInner = std::cos(glm::radians(angleDegrees) * 0.375f);
    return l;
}

// Offers every light as a candidate and returns the chosen indices in the order chooseLights wrote
// them. The array has room for 16, so max must not exceed that.
std::vector<int> choose(const std::vector<ViewLight>& lights, Vec3 centre, float radius, int max) {
    std::vector<int> candidates(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) candidates[i] = static_cast<int>(i);
    int out[16];
    const int n = chooseLights(lights, candidates, centre, radius, out, max);
    return {out, out + n};
}

TEST(ChooseLights, TheStrongestLightsThatReachTheObjectWinStrongestFirst) {
    ViewLight sun;
    sun.type = LightType::Directional;
    // Far dimmer than the lamp of intensity 5 it is listed with, so brightness alone would not put
    // it first.
    sun.color = Vec3(0.05f);
    struct Case {
        const char* what;
        std::vector<ViewLight> lights;
        int max;
        std::vector<int> chosen;
    };
    // The object is a sphere of radius 0.5 at the origin, so a lamp 5 away needs a range of more
    // than 4.5: 4.6 reaches it and 4 does not. The narrow spot has a half angle of 5 degrees and
    // points 6.8 degrees off the centre, but the sphere itself covers 5.7 degrees to each side as
    // seen from the lamp, so the cone still touches it.
    const std::vector<Case> cases = {
        {"nearer first", {point({5, 0, 0}, 10), point({2, 0, 0}, 10), point({3, 0, 0}, 10)}, 8, {1, 2, 0}},
        {"a brighter farther lamp can outrank a dim near one",
         {point({1.5f, 0, 0}, 10, 0.1f), point({3, 0, 0}, 10, 4.0f)}, 8, {1, 0}},
        {"a range that ends before the object leaves the light out", {point({5, 0, 0}, 4), point({5, 0, 0}, 6)}, 8, {1}},
        {"the object's size counts: a range that reaches its surface is enough", {point({5, 0, 0}, 4.6f)}, 8, {0}},
        {"directional light first, however dim", {point({1, 0, 0}, 10, 5), sun}, 8, {1, 0}},
        {"a spot aimed away misses; one aimed at the object reaches it",
         {spot({0, 0, -5}, {0, 0, -1}, 30, 20), spot({0, 0, -5}, {0, 0, 1}, 30, 20)}, 8, {1}},
        {"a narrow spot aimed beside the object still reaches its edge",
         {spot({0, 0, -5}, {0.12f, 0, 1}, 10, 20)}, 8, {0}},
        {"dark lights are no lights", {point({1, 0, 0}, 10, 0.0f)}, 8, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose(c.lights, Vec3(0.0f), 0.5f, c.max), c.chosen) << c.what;
    }
}

TEST(ChooseLights, ManyLampsGiveEachObjectOnlyTheNearestFew) {
    std::vector<ViewLight> lamps;
    // Lamps are added from far to near: number 0 is at x = 20 and number 39 at 0.5. Their range of
    // 30 reaches the object from all of these places, so only the limit of 8 cuts the list, and
    // simply taking the first eight would give the wrong ones.
    for (int i = 0; i < 40; ++i) lamps.push_back(point({static_cast<float>(40 - i) * 0.5f, 3, 0}, 30));
    const std::vector<int> chosen = choose(lamps, Vec3(0.0f), 0.5f, 8);
    EXPECT_EQ(chosen, (std::vector<int>{39, 38, 37, 36, 35, 34, 33, 32}));
}

class RenderListTest : public ::testing::Test {
protected:
    void SetUp() override { scene = &runtime.scenes().loadEmpty("RenderListTest"); }
    template <class T>
    T* add(const char* name, Transform* parent = nullptr) {
        // Each call makes a new object, even under a name already used. To put a second component
        // on an object, the tests go through sceneObject().
        return scene->createObject(name, parent).addComponent<T>();
    }
    Runtime runtime;
    Scene* scene = nullptr;
    RenderList list;
};

TEST_F(RenderListTest, OnlySwitchedOnThingsAreGathered) {
    Mesh* box = runtime.assets().find<Mesh>("box");
    ASSERT_NE(box, nullptr);
    auto* shown = add<MeshRenderer>("Shown");
    shown->mesh = box;
    add<MeshRenderer>("NoMesh");
    auto* disabled = add<MeshRenderer>("Disabled");
    disabled->mesh = box;
    disabled->setEnabled(false);
    auto* parent = &scene->createObject("Hidden");
    auto* underHidden = add<MeshRenderer>("Child", &parent->transform());
    underHidden->mesh = box;
    // The child stays enabled and active itself; only its parent is switched off.
    parent->setActive(false);

    auto* lamp = add<Light>("Lamp");
    add<Light>("Off")->setEnabled(false);
    add<Light>("Dark")->intensity = 0;
    lamp->transform().setPosition(Vec3(1, 2, 3));

    list.gather(*scene);
    ASSERT_EQ(list.draws().size(), 1u);
    EXPECT_EQ(list.draws()[0].renderer, shown);
    ASSERT_EQ(list.lights().size(), 1u);
    EXPECT_EQ(list.lights()[0].position, Vec3(1, 2, 3));

    // Both changes show only after the next gather. Two draws also prove that gather starts
    // afresh, because adding to the old list would give three.
    parent->setActive(true);
    lamp->setEnabled(false);
    list.gather(*scene);
    EXPECT_EQ(list.draws().size(), 2u) << "activating the parent shows its child";
    EXPECT_TRUE(list.lights().empty()) << "a disabled light shines nowhere";
}

TEST_F(RenderListTest, CamerasComeByDepthWithTheImageEffectThatServesThem) {
    auto* late = add<Camera>("Late");
    late->depth = 5;
    auto* first = add<Camera>("First");
    first->depth = -1;
    // Shares its depth with Late and was created after it, so only the order in the scene can
    // decide between them.
    auto* tie = add<Camera>("Tie");
    tie->depth = 5;
    auto* ownOff = late->sceneObject().addComponent<PostProcessor>();
    ownOff->setEnabled(false);
    auto* own = tie->sceneObject().addComponent<PostProcessor>();
    auto* global = add<PostProcessor>("Volume");
    // Left out altogether, which is why three cameras are expected and not four.
    add<Camera>("Inactive")->sceneObject().setActive(false);

    list.gather(*scene);
    ASSERT_EQ(list.cameras().size(), 3u);
    EXPECT_EQ(list.cameras()[0].camera, first);
    EXPECT_EQ(list.cameras()[1].camera, late) << "equal depths keep the hierarchy's order";
    EXPECT_EQ(list.cameras()[2].camera, tie);
    EXPECT_EQ(list.cameras()[0].post, global) << "an effect on an object without a camera serves the others";
    EXPECT_EQ(list.cameras()[1].post, nullptr) << "a camera's own effect, switched off, shows no effect";
    EXPECT_EQ(list.cameras()[2].post, own);
}

TEST_F(RenderListTest, LightsBehindTheViewAreLeftOutAndTheNearestKeptWhenTooMany) {
    // Places lamps at z = 5, 15 and so on up to 55, all before the far plane at 100.
    for (int i = 0; i < 6; ++i) add<Light>("Ahead")->transform().setPosition(Vec3(0, 0, 5.0f + 10.0f * i));
    auto* behind = add<Light>("Behind");
    behind->transform().setPosition(Vec3(0, 0, -30));
    auto* sun = add<Light>("Sun");
    sun->lightType = LightType::Directional;
    // Placed behind the view on purpose: a directional light shines everywhere, so its position
    // must not rule it out. The odd z also identifies it below.
    sun->transform().setPosition(Vec3(0, 0, -100));

    list.gather(*scene);
    // glm's perspective looks along -z, so flipping z puts objects with positive z in front.
    const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));  // at the origin looking along +z
    const Frustum frustum = Frustum::fromMatrix(glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f) * view);
    std::vector<int> inView;
    list.lightsInView(frustum, Vec3(0.0f), 16, inView);
    EXPECT_EQ(inView.size(), 7u) << "six ahead and the sun";
    for (int i : inView) EXPECT_NE(list.lights()[static_cast<size_t>(i)].position.z, -30.0f);

    // The vector still holds seven indices from the call before and has to be replaced, not added
    // to. Of the three places the sun takes one, leaving two for the lamps at 5 and 15.
    list.lightsInView(frustum, Vec3(0.0f), 3, inView);
    std::vector<float> kept;
    for (int i : inView) kept.push_back(list.lights()[static_cast<size_t>(i)].position.z);
    // Sorted because the test asks which lights are kept, not in what order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<float>{-100, 5, 15})) << "the sun and the two nearest lamps";
}

}  // namespace
}  // namespace gloam
