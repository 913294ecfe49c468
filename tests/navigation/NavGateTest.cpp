// Gates: a doorway of the navigation mesh that can be shut for paths and agents.

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavGate.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace gloam {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Two 6 x 10 m rooms (x < 0 and x > 0) parted by a wall at x = 0 with a 1.6 m doorway
// centred on z = 0, and a gate in the doorway.
class NavGateTest : public ::testing::Test {
protected:
    Runtime runtime;
    Scene* scene = nullptr;
    NavigationWorld* nav = nullptr;
    // The runtime owns the scene and its components, so these pointers are valid only while the
    // runtime lives and the scene stays loaded.
    NavGate* gate = nullptr;

    // The gate is sized and closed before the bake, so each test starts with a shut doorway.
    void SetUp() override {
        log::clearRecent();
        scene = &runtime.scenes().loadEmpty("GateLevel");
        nav = NavigationWorld::of(*scene);
        box("Floor", {0, -0.1f, 0}, {12, 0.2f, 10});
        // Centred on z = -2.9 and 4.2 long, this piece spans z = -5 to -0.8; its twin spans 0.8 to
        // 5, which leaves the 1.6 m opening.
        box("WallSouth", {0, 1.25f, -2.9f}, {0.2f, 2.5f, 4.2f});
        box("WallNorth", {0, 1.25f, 2.9f}, {0.2f, 2.5f, 4.2f});
        SceneObject& doorway = scene->createObject("Doorway");
        doorway.transform().setPosition({0, 1, 0});
        gate = doorway.addComponent<NavGate>();
        // The box is as wide as the doorway and reaches 0.2 m beyond the wall on both sides, so no
        // strip of floor leads past it.
        gate->size = {0.6f, 2, 1.6f};
        gate->closed = true;
        ASSERT_TRUE(nav->bake());
    }

    void box(const char* name, Vec3 position, Vec3 size) {
        SceneObject& o = scene->createObject(name);
        o.setLayer(layers::Walls);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>()->size = size;
    }

    // The two ends lie in different rooms, so the status is Complete only when the doorway lets
    // the path through.
    NavPathStatus path() const {
        std::vector<Vec3> corners;
        return nav->findPath({-4, 0, 2}, {4, 0, -2}, corners);
    }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += kStep) runtime.step(kStep);
    }
};

TEST_F(NavGateTest, AClosedGateStopsPathsAndAgentsAndOpeningItLetsThemThrough) {
    EXPECT_GT(gate->polygonCount(), 0);
    EXPECT_EQ(path(), NavPathStatus::Partial);
    Vec3 out;
    // The gate's box ends at x = -0.3 and 0.3, so points a metre from the wall must keep their
    // floor.
    EXPECT_TRUE(nav->samplePosition({-1, 0, 0}, 0.2f, out)) << "the floor before the gate stays";
    EXPECT_TRUE(nav->samplePosition({1, 0, 0}, 0.2f, out)) << "and the floor behind it";

    SceneObject& walker = scene->createObject("Walker");
    walker.transform().setPosition({-4, 0, 2});
    NavAgent& agent = *walker.addComponent<NavAgent>();
    ASSERT_TRUE(agent.setDestination({4, 0, -2}));
    run(8);
    EXPECT_LT(walker.transform().position().x, -0.2f) << "held on the near side";

    // No new destination is given after this: the waiting agent has to notice the opening by
    // itself.
    gate->setClosed(false);
    EXPECT_EQ(path(), NavPathStatus::Complete);
    run(8);
    EXPECT_NEAR(walker.transform().position().x, 4.0f, 0.1f) << "the held agent went on through";
    EXPECT_NEAR(walker.transform().position().z, -2.0f, 0.1f);

    // Shut again while the agent sets off back: its path is planned round nothing, so it
    // stops short once more.
    gate->setClosed(true);
    ASSERT_TRUE(agent.setDestination({-4, 0, 2}));
    run(8);
    EXPECT_GT(walker.transform().position().x, 0.2f);
}

TEST_F(NavGateTest, ADisabledGateBlocksNothingAndAGateWithoutABoxIsReported) {
    gate->setEnabled(false);
    EXPECT_EQ(path(), NavPathStatus::Complete);
    // The closed flag outlives the disabling, so enabling alone shuts the doorway again.
    gate->setEnabled(true);
    EXPECT_EQ(path(), NavPathStatus::Partial);

    // A zero extent leaves no volume. The new bake makes the gate look for its polygons again, and
    // with none found it has nothing to shut although it is still closed.
    gate->size = {0, 2, 1.6f};
    ASSERT_TRUE(nav->bake());
    EXPECT_EQ(gate->polygonCount(), 0);
    EXPECT_EQ(path(), NavPathStatus::Complete);
    int reported = 0;
    for (const std::string& line : log::recent()) reported += line.find("make no box") != std::string::npos;
    // The log was cleared in SetUp, so the count covers this test alone.
    EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace gloam
