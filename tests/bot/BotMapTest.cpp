// The bot's map judging a way out: a side room with one door is a trap when the monster
// comes through that door, the open hall is not; and with the monster close and every
// good way gone, the last way out still keeps out of its reach.

#include "bot/BotMap.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace gloam {
namespace {

float flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A 20 x 20 m hall (x -10..10, z 0..20) and south of it a 6 x 6 m room (x -3..3,
// z -6..0) joined to it by a 2 m doorway at the middle of the hall's south wall.
class BotMapTest : public ::testing::Test {
protected:
    Runtime runtime;
    Scene* scene = nullptr;
    NavigationWorld* nav = nullptr;
    BotMap map;

    void SetUp() override {
        scene = &runtime.scenes().loadEmpty("TrapLevel");
        nav = NavigationWorld::of(*scene);
        box("Floor", {0, -0.1f, 7}, {20, 0.2f, 26});
        box("HallWest", {-10.1f, 1.25f, 10}, {0.2f, 2.5f, 20});
        box("HallEast", {10.1f, 1.25f, 10}, {0.2f, 2.5f, 20});
        box("HallNorth", {0, 1.25f, 20.1f}, {20, 2.5f, 0.2f});
        box("HallSouthWest", {-5.5f, 1.25f, -0.1f}, {9, 2.5f, 0.2f});
        box("HallSouthEast", {5.5f, 1.25f, -0.1f}, {9, 2.5f, 0.2f});
        box("RoomWest", {-3.1f, 1.25f, -3}, {0.2f, 2.5f, 6});
        box("RoomEast", {3.1f, 1.25f, -3}, {0.2f, 2.5f, 6});
        box("RoomSouth", {0, 1.25f, -6.1f}, {6, 2.5f, 0.2f});
        ASSERT_TRUE(nav->bake());
        ASSERT_TRUE(map.learn(*nav));
    }

    void box(const char* name, Vec3 position, Vec3 size) {
        SceneObject& o = scene->createObject(name);
        o.setLayer(layers::Walls);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>()->size = size;
    }

    bool trapped(Vec3 p, Vec3 monster) {
        std::vector<Vec3> theirs;
        if (!map.pathTo(monster, p, theirs)) ADD_FAILURE() << "no way from the monster to the place";
        return map.trapped(p, theirs, monster);
    }
};

TEST_F(BotMapTest, ARoomWithOneDoorIsATrapOnlyWithTheMonsterComingThroughIt) {
    struct Case {
        const char* what;
        Vec3 place;
        Vec3 monster;
        bool trapped;
    };
    const Case cases[] = {
        {"the side room, the monster in the hall", {0, 0, -4}, {0, 0, 10}, true},
        {"the side room, the monster in the hall's corner", {1, 0, -4.5f}, {8, 0, 18}, true},
        {"the open hall, the monster coming down it", {-6, 0, 6}, {-6, 0, 16}, false},
        {"the hall by the doorway, the monster in the room", {0, 0, 3}, {0, 0, -4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(trapped(c.place, c.monster), c.trapped) << c.what;
}

TEST_F(BotMapTest, TheLastWayOutKeepsClearOfTheMonster) {
    // In the room's south-west corner, the monster a step inside the doorway: every way to
    // the hall passes within its reach, so the last way out keeps to the room, out of it.
    const Vec3 from(-2, 0, -5), monster(0, 0, -1);
    Vec3 place;
    std::vector<Vec3> path;
    ASSERT_TRUE(map.farthestFrom(from, monster, place, path));
    Vec3 at = from;
    float nearest = flat(from, monster);
    for (const Vec3& c : path) {
        for (int i = 1; i <= 10; ++i) nearest = std::min(nearest, flat(glm::mix(at, c, i / 10.0f), monster));
        at = c;
    }
    EXPECT_GT(nearest, 2.0f) << "the way to (" << place.x << ", " << place.z << ") passes within its reach";
}

}  // namespace
}  // namespace gloam
