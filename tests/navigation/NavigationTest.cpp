// Navigation on small levels built in code: the bake (doorways, obstacles, what counts as
// static geometry), mesh queries, and agents walking, stopping, refusing, teleporting.

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavigationStatic.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gloam {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Counts lines, not occurrences. The count covers whatever was logged since the last
// clearRecent(), which is why the tests clear the log first.
int logLinesContaining(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// Sums the straight legs between neighbouring corners; an empty path or a single corner gives 0.
float pathLength(const std::vector<Vec3>& corners) {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

// Two 6 x 10 m rooms side by side (x < 0 and x > 0), parted by a wall at x = 0 with an
// opening of `door` metres centred on z = 0 (none when 0).
NavGeometry twoRooms(float door) {
    NavGeometry g;
    g.addBox({-6, -0.2f, -5}, {6, 0, 5});
    // A door of 1.2 gives 0.6, so the wall pieces end at z = -0.6 and begin again at 0.6. With 0
    // they meet at z = 0 and close the wall.
    const float half = door * 0.5f;
    g.addBox({-0.1f, 0, -5}, {0.1f, 2.5f, -half});
    g.addBox({-0.1f, 0, half}, {0.1f, 2.5f, 5});
    return g;
}

// Each test gets a new runtime with an empty scene and an unbaked navigation world. A test first
// bakes geometry, then adds agents, gives them destinations and steps the runtime, since agents
// move only inside step(). The scene and world pointers belong to the runtime.
class NavigationTest : public ::testing::Test {
protected:
    Runtime runtime;
    Scene* scene = nullptr;
    NavigationWorld* nav = nullptr;

    void SetUp() override {
        log::clearRecent();
        scene = &runtime.scenes().loadEmpty("NavLevel");
        nav = NavigationWorld::of(*scene);
        ASSERT_NE(nav, nullptr) << "every scene gets a navigation world";
    }

    // A 12 x 12 m floor with a 2 x 6 m block in the middle, carved out as an obstacle; in
    // tiles of 4.8 m, so that paths cross tile edges.
    void bakeFloorWithBlock(int tileCells = 48) {
        // The tile size is read by the bake, so it has to be set before it.
        nav->settings().tileCells = tileCells;
        NavGeometry g;
        g.addBox({-6, -0.2f, -6}, {6, 0, 6});
        // The false marks the block as not walkable, so its top is no floor either.
        g.addBox({-1, 0, -3}, {1, 1, 3}, false);
        ASSERT_TRUE(nav->bakeGeometry(g));
    }

    // The position is set before the component is added, so the agent starts out at that place and
    // is not moved there afterwards.
    NavAgent& agentAt(const char* name, Vec3 position) {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(position);
        return *o.addComponent<NavAgent>();
    }

    // Steps until the summed time reaches the given seconds. The sum is a float, so the number of
    // steps can be off by one, and checks after a run need some tolerance.
    void run(float seconds, float step = kStep) {
        for (float t = 0; t < seconds; t += step) runtime.step(step);
    }
};

TEST_F(NavigationTest, DoorwaysPassWhenWiderThanTheAgent) {
    struct Case {
        float door;
        NavPathStatus expected;
    };
    // A 1.2 m door opening passes a 0.4 m radius; one narrower than twice the radius cannot.
    for (const Case c : {Case{1.2f, NavPathStatus::Complete}, Case{2.0f, NavPathStatus::Complete},
                         Case{0.6f, NavPathStatus::Partial}, Case{0.0f, NavPathStatus::Partial}}) {
        // Each bake replaces the mesh of the case before, so the cases are independent of each
        // other.
        ASSERT_TRUE(nav->bakeGeometry(twoRooms(c.door))) << "door " << c.door;
        std::vector<Vec3> corners;
        // The ends lie at z = 2 and z = -2, so the straight line between them crosses the wall at
        // z = 0, the middle of the opening.
        EXPECT_EQ(nav->findPath({-3, 0, 2}, {3, 0, -2}, corners), c.expected) << "door " << c.door;
        // A partial path still has corners: it leads to the nearest place that can be reached, and
        // the last corner is read next.
        ASSERT_FALSE(corners.empty());
        if (c.expected == NavPathStatus::Complete) {
            EXPECT_NEAR(corners.back().x, 3.0f, 0.05f);
            EXPECT_NEAR(corners.back().z, -2.0f, 0.05f);
        } else {
            EXPECT_LT(corners.back().x, 0.0f) << "a partial path ends on the near side, door " << c.door;
        }
    }
}

TEST_F(NavigationTest, ObstaclesAreCarvedWithClearanceAndPathsGoRound) {
    // One tile, and tiles of 1.6 m whose edges cut through the block and the paths.
    for (const int tileCells : {128, 16}) {
        bakeFloorWithBlock(tileCells);
        // At 0.1 m a cell, 128 cells make a tile of 12.8 m that holds the whole 12 m floor, while
        // 16 cells split it into many.
        EXPECT_EQ(nav->tileCount() > 1, tileCells == 16);
        Vec3 out;
        // The nearest walkable point is 1.4 m to the side, far outside the 0.3 m searched.
        EXPECT_FALSE(nav->samplePosition({0, 1, 0}, 0.3f, out)) << "nothing walkable on or beside the block";
        std::vector<Vec3> corners;
        ASSERT_EQ(nav->findPath({-4, 0, 0}, {4, 0, 0}, corners), NavPathStatus::Complete) << tileCells;
        // Round the corners of the block grown by the radius, (+-1.4, 3.4), or the same below.
        const float round = 2.0f * std::hypot(2.6f, 3.4f) + 2.8f;
        // From x = -4 to the grown corner is 2.6 along x and 3.4 along z, about 4.28 m. Twice that
        // plus 2.8 m along the block's side gives about 11.36 m. The tolerance covers corners that
        // the bake's cells put slightly off.
        EXPECT_NEAR(pathLength(corners), round, 0.3f) << tileCells;
        // The limits lie 5 cm inside the grown block of 1.4 by 3.4, so a corner right on the
        // carved edge passes. This looks at the corners alone; the length above shows that no leg
        // cuts through.
        for (const Vec3& p : corners) EXPECT_FALSE(std::abs(p.x) < 1.35f && std::abs(p.z) < 3.35f) << p.x << "," << p.z;

        NavRaycastHit hit;
        EXPECT_TRUE(nav->raycast({-4, 0, 0}, {4, 0, 0}, hit)) << "the straight line runs into the carved block";
        // The block's face is at x = -1, and the mesh ends an agent radius of 0.4 before it.
        EXPECT_NEAR(hit.point.x, -1.4f, 0.15f);
        // At z = 4.5 the line runs more than a metre outside the carved edge at z = 3.4.
        EXPECT_FALSE(nav->raycast({-4, 0, 4.5f}, {4, 0, 4.5f}, hit)) << "past the block the line is clear, " << tileCells;
    }
}

TEST_F(NavigationTest, UnreachableDestinationLeadsAsNearAsTheMeshGoes) {
    ASSERT_TRUE(nav->bakeGeometry(twoRooms(0.0f)));
    NavAgent& agent = agentAt("Walled", {-3, 0, 1});
    // The destination is accepted although it lies behind a solid wall; the agent takes the
    // partial path.
    ASSERT_TRUE(agent.setDestination({3, 0, 1}));
    run(4.0f);
    const Vec3 p = agent.transform().position();
    // The wall's near face is at x = -0.1, and 0.4 of radius puts the agent's centre at -0.5.
    EXPECT_NEAR(p.x, -0.5f, 0.1f) << "stops at the wall, an agent radius short of it";
    EXPECT_NEAR(p.z, 1.0f, 0.1f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(agent.remainingDistance(), 0.05f) << "measured to where the path ends";
    // The destination stays the one asked for, even though the distance above is measured to the
    // end of the partial path. A caller that wants to know whether the goal was reached has to
    // compare positions.
    EXPECT_EQ(agent.destination(), Vec3(3, 0, 1));
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
}

TEST_F(NavigationTest, SamplePositionFindsTheMeshOnlyWithinTheDistance) {
    NavGeometry g;
    g.addBox({-5, -0.2f, -5}, {5, 0, 5});
    ASSERT_TRUE(nav->bakeGeometry(g));
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;
    };
    // The walkable edge lies an agent radius (0.4) inside the floor's edge at x = 5.
    const Case cases[] = {
        {{1, 0.5f, 1}, 1.0f, true, {1, 0, 1}},
        {{1, 0.5f, 1}, 0.3f, false, {}},
        {{7, 0, 0}, 1.0f, false, {}},
        {{7, 0, 0}, 3.0f, true, {4.6f, 0, 0}},
        {{1, 0.5f, 1}, -1.0f, false, {}},
        {{std::nanf(""), 0, 0}, 5.0f, false, {}},
    };
    // The point at x = 7 is 2.4 m from the walkable edge at 4.6, so a reach of 1 m misses it and 3
    // m finds it. The point 0.5 m above the floor is likewise out of reach at 0.3 m. A negative
    // reach and a NaN coordinate both count as not found.
    for (const Case& c : cases) {
        // The start value lies far from any expected point, so a success that leaves the result
        // unwritten fails the comparisons.
        Vec3 out(99.0f);
        EXPECT_EQ(nav->samplePosition(c.point, c.maxDistance, out), c.found)
            << c.point.x << "," << c.point.y << " within " << c.maxDistance;
        if (c.found) {
            EXPECT_NEAR(out.x, c.expected.x, 0.1f);
            EXPECT_NEAR(out.y, c.expected.y, 0.1f);
            EXPECT_NEAR(out.z, c.expected.z, 0.1f);
        }
    }
}

// Two monsters that meet head-on where there is room for exactly two (a 1.6 m corridor or
// doorway, twice their diameter) get past each other and on to where they were going.
TEST_F(NavigationTest, TwoAgentsMeetingHeadOnInAPassageForTwoGetPast) {
    struct Case {
        const char* what;
        float length;  // of the passage along x, centred on x = 0
        float startA;  // x of the agent heading for +x; the other starts mirrored
    };
    const Case cases[] = {
        {"an 8 m corridor, entered from the rooms", 8.0f, -7.0f},
        {"an 8 m corridor, both already inside", 8.0f, -2.5f},
        {"a doorway in a 1 m wall", 1.0f, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two 6 x 10 m rooms joined by a passage 1.6 m wide.
        NavGeometry g;
        // For the 8 m corridor half is 4: the floor runs from x = -10 to 10, and two blocks fill
        // everything beside the passage between x = -4 and 4, leaving z = -0.8 to 0.8 open.
        const float half = c.length * 0.5f;
        g.addBox({-half - 6, -0.2f, -5}, {half + 6, 0, 5});
        g.addBox({-half, 0, -5}, {half, 2.5f, -0.8f});
        g.addBox({-half, 0, 0.8f}, {half, 2.5f, 5});
        ASSERT_TRUE(nav->bakeGeometry(g));

        NavAgent* agents[2] = {&agentAt("East", {c.startA, 0, 0}), &agentAt("West", {-c.startA, 0, 0})};
        // Both goals lie 4 m into the opposite room, so neither agent can arrive without passing
        // the other.
        const Vec3 goals[2] = {{half + 4, 0, 0}, {-half - 4, 0, 0}};
        for (int i = 0; i < 2; ++i) {
            // The monster's own tuning.
            NavAgent& a = *agents[i];
            // The fields are set before the destination, so the agent moves with this tuning from
            // its first step.
            a.speed = 1.5f;
            a.acceleration = 20.0f;
            a.angularSpeed = 300.0f;
            a.stoppingDistance = 0.6f;
            a.radius = 0.4f;
            a.autoBraking = false;
            ASSERT_TRUE(a.setDestination(goals[i]));
        }
        // Starts above any distance possible on these levels, so the first frame replaces it.
        float closest = 100;
        for (int frame = 0; frame < 60 * 25; ++frame) {
            runtime.step(kStep);
            closest = std::min(closest, glm::distance(agents[0]->transform().position(), agents[1]->transform().position()));
        }
        // The agents may stop 0.6 m short by their tuning; the remaining 0.1 m is tolerance.
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(glm::distance(agents[i]->transform().position(), goals[i]), 0.7f)
                << agents[i]->sceneObject().name() << " ended at " << agents[i]->transform().position().x << ", "
                << agents[i]->transform().position().z;
        // Two radii make 0.8 m, so the limit lets them brush past closely but not swap places
        // through each other.
        EXPECT_GT(closest, 0.5f) << "they pass beside each other, not through";
        // Both agents must be gone before the next case creates its own pair, or four would crowd
        // one passage.
        for (NavAgent* a : agents) scene->destroy(a->sceneObject());
        runtime.step(kStep);
    }
}

TEST_F(NavigationTest, AgentWalksRoundTheObstacleAndStopsWithinItsStoppingDistance) {
    bakeFloorWithBlock();
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    // The last two cases differ in braking alone, so any difference between their results comes
    // from autoBraking.
    for (const Case c : {Case{0.0f, true}, Case{0.5f, true}, Case{1.5f, true}, Case{1.5f, false}}) {
        NavAgent& agent = agentAt("Walker", {-4, 0, 0});
        agent.speed = 2.0f;
        agent.acceleration = 4.0f;  // braking from 2 m/s takes 0.5 m
        agent.stoppingDistance = c.stoppingDistance;
        agent.autoBraking = c.autoBraking;
        const Vec3 goal(4, 0, 0);
        ASSERT_TRUE(agent.setDestination(goal));
        EXPECT_TRUE(agent.pathPending() || agent.hasPath());

        // Negative means not yet measured; the speed is taken once, on the first frame within 0.15
        // m of the stopping distance.
        float speedNearTheEnd = -1;
        bool enteredBlock = false;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            runtime.step(kStep);
            const Vec3 p = agent.transform().position();
            // These are the bounds of the block itself, not the grown ones, so the agent's centre
            // may shave the clearance but not the solid part.
            if (std::abs(p.x) < 1.0f && std::abs(p.z) < 3.0f) enteredBlock = true;
            if (speedNearTheEnd < 0 && glm::distance(p, goal) <= c.stoppingDistance + 0.15f)
                speedNearTheEnd = glm::length(agent.velocity());
        }
        const float left = glm::distance(agent.transform().position(), goal);
        const std::string label = "stop " + std::to_string(c.stoppingDistance) + (c.autoBraking ? " braking" : " not braking");
        EXPECT_FALSE(enteredBlock) << label;
        EXPECT_LE(left, c.stoppingDistance + 0.06f) << label;
        EXPECT_LT(glm::length(agent.velocity()), 0.01f) << label;
        EXPECT_TRUE(agent.hasPath()) << label;
        EXPECT_FALSE(agent.pathPending()) << label;
        // The last leg from the block's corner to the goal is straight, so the distance along the
        // path and the direct one agree by the time the agent stops.
        EXPECT_NEAR(agent.remainingDistance(), left, 0.06f) << label;
        EXPECT_GT(agent.transform().forward().x, 0.3f) << label << ": turned toward where it went";
        if (c.autoBraking) {
            EXPECT_GE(left, c.stoppingDistance - 0.06f) << label << ": comes to rest at the distance, not past it";
            // Stopping within 0.15 m at 4 m/s² allows about 1.1 m/s, so a braking agent is well
            // below its 2 m/s here, while one that does not brake must still be near full speed.
            EXPECT_LT(speedNearTheEnd, 1.4f) << label;
        } else {
            EXPECT_GT(speedNearTheEnd, 1.8f) << label << ": full speed until the stopping distance";
            // Braking begins only at 1.5 m and takes another 0.5 m, so it comes to rest near 1.0
            // m, below the limit of 1.2.
            EXPECT_LT(left, c.stoppingDistance - 0.3f) << label << ": and then runs on while it brakes";
        }
        scene->destroy(agent.sceneObject());
        runtime.step(kStep);
    }
}

TEST_F(NavigationTest, DisabledAgentRefusesDestinationsAndStandsStill) {
    bakeFloorWithBlock();
    NavAgent& agent = agentAt("Sleeper", {-4, 0, 4});
    // No step has run yet: the agent is on the mesh as soon as it has been added.
    ASSERT_TRUE(agent.isOnNavMesh());
    agent.setEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({4, 0, 4}));
    EXPECT_EQ(logLinesContaining("NavAgent on 'Sleeper' is disabled; the destination"), 1);
    run(2.0f);
    // The comparison is exact, because a disabled agent must not be nudged at all.
    EXPECT_EQ(agent.transform().position(), Vec3(-4, 0, 4));

    // Disabled on its way: it stops where it stands and stays there.
    agent.setEnabled(true);
    ASSERT_TRUE(agent.setDestination({4, 0, 4}));
    run(1.0f);
    agent.setEnabled(false);
    const Vec3 where = agent.transform().position();
    // It has covered more than half a metre, so the stop that follows is tested on a moving agent.
    EXPECT_GT(where.x, -3.5f);
    run(1.0f);
    EXPECT_EQ(agent.transform().position(), where);
    // Disabling clears the velocity outright; there is no braking phase as there is after stop().
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
}

TEST_F(NavigationTest, StoppedAgentKeepsItsPathAndResumeGoesOn) {
    bakeFloorWithBlock();
    NavAgent& agent = agentAt("Pauser", {-4, 0, 4.5f});
    agent.speed = 2.0f;
    ASSERT_TRUE(agent.setDestination({4, 0, 4.5f}));
    run(1.0f);
    agent.stop();
    EXPECT_TRUE(agent.isStopped());
    // This second lets the agent brake to rest, so the position taken next can be compared exactly
    // after another one.
    run(1.0f);
    const Vec3 held = agent.transform().position();
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
    run(1.0f);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_TRUE(agent.hasPath());
    // At z = 4.5 the way passes the block in a straight line, so the direct distance is also the
    // path's length.
    EXPECT_NEAR(agent.remainingDistance(), glm::distance(held, Vec3(4, 0, 4.5f)), 0.1f);
    agent.resume();
    // At 2 m/s the 8 m need about 4 seconds, so 6 are enough even with the new start from rest.
    run(6.0f);
    EXPECT_LT(glm::distance(agent.transform().position(), Vec3(4, 0, 4.5f)), 0.1f);
}

TEST_F(NavigationTest, SettingThePositionTeleportsTheAgentAndItGoesOnFromThere) {
    bakeFloorWithBlock();
    NavAgent& agent = agentAt("Jumper", {-4, 0, 4});
    agent.speed = 2.0f;
    ASSERT_TRUE(agent.setDestination({4, 0, 4}));
    run(0.5f);
    // Written straight to the transform, behind the agent's back; the next step has to take it as
    // the new place instead of overwriting it.
    agent.transform().setPosition({-4, 0, -4.5f});
    runtime.step(kStep);
    const Vec3 after = agent.transform().position();
    EXPECT_NEAR(after.z, -4.5f, 0.1f) << "it goes on from where it was put, not from where it was";
    // One step at 2 m/s covers about 0.03 m, so it is still close to x = -4.
    EXPECT_LT(after.x, -3.8f);
    // The way round the block from here is some 13.4 m, nearly 7 seconds at 2 m/s.
    run(8.0f);
    EXPECT_LT(glm::distance(agent.transform().position(), Vec3(4, 0, 4)), 0.1f) << "and still reaches its destination";

    // warp() snaps onto the mesh at once.
    ASSERT_TRUE(agent.warp({2, 0.6f, -5}));
    // Read without a step in between, so the drop from 0.6 m to the floor must have happened
    // inside the call.
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.1f);
    EXPECT_FALSE(agent.warp({40, 0, 40})) << "nothing of the mesh is near";
}

TEST_F(NavigationTest, PausedGameMovesNothingAndLongFramesStayOnTheMesh) {
    bakeFloorWithBlock();
    NavAgent& agent = agentAt("Runner", {-4, 0, 0});
    agent.speed = 6.0f;
    agent.acceleration = 50.0f;
    ASSERT_TRUE(agent.setDestination({4, 0, 0}));
    runtime.setTimeScale(0);
    // The steps still run while the time scale is 0, so this shows that agents follow game time
    // and not the length of the frame passed in.
    run(1.0f);
    EXPECT_EQ(agent.transform().position(), Vec3(-4, 0, 0));
    runtime.setTimeScale(1);
    // Frames of a third of a second, split into crowd steps: never through the block.
    for (int i = 0; i < 30; ++i) {
        // At 6 m/s such a frame covers 2 m, the full width of the block, so movement in a single
        // jump could land on the far side.
        runtime.step(1.0f / 3.0f);
        const Vec3 p = agent.transform().position();
        EXPECT_FALSE(std::abs(p.x) < 1.0f && std::abs(p.z) < 3.0f) << p.x << "," << p.z;
    }
    EXPECT_LT(glm::distance(agent.transform().position(), Vec3(4, 0, 0)), 0.1f);
}

TEST_F(NavigationTest, SameInputsGiveTheSamePositionsBitForBit) {
    // Four agents crossing the floor, two of them head on; they keep apart while they pass.
    float closest = 1e9f;
    // Builds a runtime of its own for each run, so nothing carries over from the first to the
    // second and any difference comes from the simulation itself.
    auto simulate = [&closest](std::vector<Vec3>& out) {
        Runtime rt;
        Scene& s = rt.scenes().loadEmpty("Crossing");
        NavGeometry g;
        g.addBox({-6, -0.2f, -6}, {6, 0, 6});
        g.addBox({-1, 0, -3}, {1, 1, 3}, false);
        NavigationWorld::of(s)->bakeGeometry(g);
        std::vector<NavAgent*> agents;
        const Vec3 starts[] = {{-4, 0, 0}, {4, 0, 0.2f}, {0, 0, -5}, {0.3f, 0, 5}};
        for (const Vec3& p : starts) {
            SceneObject& o = s.createObject("A");
            o.transform().setPosition(p);
            agents.push_back(o.addComponent<NavAgent>());
        }
        // Each agent heads for the point opposite its start through the origin, so all four ways
        // cross around the block.
        for (size_t i = 0; i < agents.size(); ++i) agents[i]->setDestination(-starts[i]);
        for (int f = 0; f < 400; ++f) {
            // Every seventh frame is a long one, which also covers uneven frame times; both runs
            // see the same sequence.
            rt.step(f % 7 == 0 ? 0.1f : kStep);
            for (size_t i = 0; i < agents.size(); ++i)
                for (size_t j = i + 1; j < agents.size(); ++j)
                    closest = std::min(closest, glm::distance(agents[i]->transform().position(),
                                                              agents[j]->transform().position()));
        }
        for (NavAgent* a : agents) out.push_back(a->transform().position());
    };
    std::vector<Vec3> first, second;
    simulate(first);
    simulate(second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared without tolerance on purpose: replaying equal inputs has to give equal floats.
        EXPECT_EQ(first[i], second[i]) << "agent " << i;
        EXPECT_GT(glm::distance(first[i], Vec3(0)), 2.0f) << "agent " << i << " got somewhere";
    }
    // Agents may press 0.2 m into each other's radius while they pass, but no deeper.
    EXPECT_GT(closest, 0.6f) << "two radii are 0.8";
}

TEST_F(NavigationTest, WithoutAMeshAgentsSayOnceAndStay) {
    // Empty geometry makes the bake fail and leaves the world without a mesh.
    ASSERT_FALSE(nav->bakeGeometry({}));
    NavAgent& agent = agentAt("Lost", {0, 0, 0});
    EXPECT_FALSE(agent.setDestination({3, 0, 0}));
    // The second refusal must stay silent; otherwise a script asking every frame would flood the
    // log.
    EXPECT_FALSE(agent.setDestination({3, 0, 0}));
    run(0.5f);
    EXPECT_EQ(logLinesContaining("NavAgent on 'Lost': scene 'NavLevel' has no navigation mesh"), 1);
    EXPECT_EQ(agent.transform().position(), Vec3(0.0f));
}

TEST_F(NavigationTest, BadFieldValuesAreLoggedAndReplaced) {
    bakeFloorWithBlock();
    NavAgent& agent = agentAt("Broken", {-4, 0, 4});
    agent.speed = std::nanf("");
    // The value is finite but still outside what is accepted, so a check for NaN alone would not
    // be enough.
    agent.acceleration = 1e30f;
    ASSERT_TRUE(agent.setDestination({4, 0, 4}));
    // A refused destination leaves the earlier one in force: the agent still arrives at (4, 0, 4)
    // below.
    EXPECT_FALSE(agent.setDestination({std::nanf(""), 0, 0}));
    run(6.0f);
    const Vec3 p = agent.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_LT(glm::distance(p, Vec3(4, 0, 4)), 0.1f) << "moves at the default speed";
    // One line for the whole test, although the bad speed stays in the field for all the steps.
    EXPECT_EQ(logLinesContaining("NavAgent on 'Broken': speed nan is not usable"), 1);
    EXPECT_EQ(logLinesContaining("NavAgent on 'Broken': acceleration"), 1);
}

TEST_F(NavigationTest, TheCrowdRefusesAgentsBeyondItsCapacity) {
    // One agent more than the crowd holds. The starts repeat after 120, from x = -5 to 4.52 along
    // z = 5, so they overlap but all lie on the mesh, and only the capacity can be the reason for
    // a refusal.
    bakeFloorWithBlock();
    for (int i = 0; i < NavigationWorld::kMaxAgents + 1; ++i)
        agentAt("Many", {-5.0f + 0.08f * static_cast<float>(i % 120), 0, 5});
    // Agents join the crowd when they are added, so no step is needed before counting.
    EXPECT_EQ(nav->agentCount(), NavigationWorld::kMaxAgents);
    EXPECT_EQ(logLinesContaining("the most it takes; this one stays"), 1);
}

// Static geometry from colliders: which of them the bake takes. A wall across the whole
// floor blocks the way from one end to the other only when it is baked.
TEST_F(NavigationTest, BakeTakesSolidStaticCollidersOnTheNavigationLayers) {
    struct Case {
        const char* what;
        int layer;
        bool trigger, rigidbody, marked, markedWalkable;
        bool blocks;
    };
    const Case cases[] = {
        {"a wall on the Walls layer", layers::Walls, false, false, false, true, true},
        {"a trigger volume", layers::Walls, true, false, false, true, false},
        {"a body with a Rigidbody", layers::Walls, false, true, false, true, false},
        {"a door on the Interact layer", layers::Interact, false, false, false, true, false},
        {"marked on another layer", layers::Interact, false, false, true, true, true},
        {"marked as an obstacle", layers::Interact, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        // Every case works in a new scene and asks for that scene's world; the fixture's nav
        // belongs to the scene made in SetUp.
        Scene& s = runtime.scenes().loadEmpty("Colliders");
        SceneObject& floor = s.createObject("Floor");
        floor.transform().setPosition({0, -0.1f, 0});
        floor.addComponent<BoxCollider>()->size = {12, 0.2f, 6};
        SceneObject& wall = s.createObject("Wall");
        wall.setLayer(c.layer);
        wall.transform().setPosition({0, 1, 0});
        auto* box = wall.addComponent<BoxCollider>();
        // As long along z as the floor is wide, so there is no way round it when it is baked.
        box->size = {0.2f, 2, 6};
        box->isTrigger = c.trigger;
        // The body is kinematic, so the case shows that having a Rigidbody is what keeps a
        // collider out of the bake, even if physics never moves it.
        if (c.rigidbody) wall.addComponent<Rigidbody>()->isKinematic = true;
        // The walkable flag matters only for marked objects; in the other cases its value is not
        // used.
        if (c.marked) wall.addComponent<NavigationStatic>()->walkable = c.markedWalkable;
        NavigationWorld* world = NavigationWorld::of(s);
        ASSERT_TRUE(world->bake()) << c.what;
        std::vector<Vec3> corners;
        const NavPathStatus status = world->findPath({-4, 0, 0}, {4, 0, 0}, corners);
        // A marked wall blocks even as walkable, because its top, 2 m up, cannot be stepped onto
        // from the floor.
        EXPECT_EQ(status, c.blocks ? NavPathStatus::Partial : NavPathStatus::Complete) << c.what;
    }
}

TEST(NavigationSettingsTest, SceneSettingsReachTheBakeAndBadOnesKeepTheirDefaults) {
    // This test has no fixture to clear the log, so it does so before the messages are counted.
    log::clearRecent();
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(settings:
  navigation: {agentRadius: 0.3, cellSize: -1, agentHight: 2, layers: [Walls]}
objects:
  - name: Floor
    layer: Walls
    position: [0, -0.1, 0]
    components:
      - BoxCollider: {size: [10, 0.2, 10]}
  - name: Rug
    position: [0, -0.1, 20]
    components:
      - BoxCollider: {size: [10, 0.2, 10]}
)",
                                              "Tuned"));
    NavigationWorld* nav = NavigationWorld::of(*runtime.scene());
    ASSERT_NE(nav, nullptr);
    EXPECT_FLOAT_EQ(nav->settings().agentRadius, 0.3f);
    // Compared with a default-constructed settings object, so the test holds when the default
    // changes.
    EXPECT_FLOAT_EQ(nav->settings().cellSize, NavBakeSettings{}.cellSize);
    EXPECT_EQ(nav->settings().layers, LayerMask::of(layers::Walls));
    EXPECT_EQ(logLinesContaining("navigation settings have no key 'agentHight'"), 1);
    EXPECT_EQ(logLinesContaining("cellSize = -1 is outside"), 1);
    // Nothing here calls bake(); loading the scene has to be enough.
    ASSERT_TRUE(nav->hasMesh()) << "baked when the scene started";
    Vec3 out;
    // The floor ends at x = 5 and the radius takes 0.3, so the mesh reaches to about 4.7 and this
    // point is on it.
    EXPECT_TRUE(nav->samplePosition({4.6f, 0, 0}, 0.05f, out)) << "the edge keeps the scene's radius of 0.3";
    // The rug names no layer and the scene bakes Walls alone; the other floor is some 15 m away,
    // so nothing else can answer this query.
    EXPECT_FALSE(nav->samplePosition({0, 0, 20}, 1.0f, out)) << "the Default layer is not baked here";
}

}  // namespace
}  // namespace gloam
