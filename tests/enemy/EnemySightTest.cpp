// The sight test: one field-of-view angle from the head, then one ray from the monster's
// origin against its search layers, within seeDistance.

#include "EnemyTestSupport.h"

#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace gloam::test {
namespace {

class EnemySightTest : public EnemyRoomTest {
protected:
    void SetUp() override {
        EnemyRoomTest::SetUp();
        // The sight functions are called directly; the frame tick stays out of the way.
        placeMonster({kOpenLane, 0, 0});
        enemy->setEnabled(false);
    }
    Vec3 headPosition() const { return enemy->head->position(); }
};

TEST_F(EnemySightTest, TheFieldOfViewIsOneAngleBandFromTheHead) {
    enemy->enemyFOV = Vec2(10, 60);
    const float d = 5.0f;
    const float s30 = std::sin(glm::radians(30.0f)), c30 = std::cos(glm::radians(30.0f));
    const float s65 = std::sin(glm::radians(65.0f)), c65 = std::cos(glm::radians(65.0f));
    struct Case {
        const char* what;
        Vec3 offset;  // from the head, which faces +Z
        bool inView;
    };
    const Case cases[] = {
        {"straight ahead (angle 0)", {0, 0, d}, false},
        {"30 degrees to the side", {d * s30, 0, d * c30}, true},
        {"30 degrees up", {0, d * s30, d * c30}, true},
        {"30 degrees down", {0, -d * s30, d * c30}, true},
        {"30 degrees up and sideways together", {d * s30 * 0.7071f, d * s30 * 0.7071f, d * c30}, true},
        {"65 degrees to the side", {d * s65, 0, d * c65}, false},
        {"behind", {0, 0, -d}, false},
    };
    for (const Case& c : cases) {
        placePlayer(headPosition() + c.offset);
        EXPECT_EQ(enemy->PlayerFOV(), c.inView) << c.what;
    }
    // A player exactly on the head gives angle 0, which this band leaves out and (0, 60) takes.
    placePlayer(headPosition());
    EXPECT_FALSE(enemy->PlayerFOV());
    enemy->enemyFOV = Vec2(0, 60);
    EXPECT_TRUE(enemy->PlayerFOV());
}

TEST_F(EnemySightTest, SeeDistanceIsInclusiveAndMeasuredFromTheMonstersOrigin) {
    placePlayer({kOpenLane, 1, 9});
    const float d = glm::distance(monsterPosition(), player->transform().position());
    struct Case {
        float seeDistance;
        bool seen;
    };
    for (const Case c : {Case{d, true}, Case{d + 1, true}, Case{d - 0.01f, false}, Case{0, false}}) {
        enemy->seeDistance = c.seeDistance;
        EXPECT_EQ(enemy->PlayerRaycast(), c.seen) << "seeDistance " << c.seeDistance << " for a player " << d << " away";
    }
}

TEST_F(EnemySightTest, OnlyObjectsOnTheSearchLayersBlockTheRay) {
    enemy->seeDistance = 100;
    struct Case {
        const char* what;
        float lane;
        bool seen;
    };
    const Case cases[] = {
        {"open lane", kOpenLane, true},
        {"behind the wall on the Walls layer", kWallLane, false},
        {"behind the pane outside the search layers", kPaneLane, true},
    };
    for (const Case& c : cases) {
        placeMonster({c.lane, 0, 0});
        enemy->setEnabled(false);
        placePlayer({c.lane, 1, 9});
        EXPECT_EQ(enemy->PlayerRaycast(), c.seen) << c.what;
    }
    // A picture held on its layer (the pictures' default, 12) in front of the monster hides
    // nobody: the monster's search layers leave that layer out.
    ASSERT_EQ(layers::fromName("HeldPicture"), 12);
    SceneObject& picture = scene->createObject("HeldPicture");
    picture.setLayer(12);
    picture.transform().setPosition({kOpenLane, 1.5f, 6});
    picture.addComponent<BoxCollider>()->size = Vec3(4, 3, 0.3f);
    placeMonster({kOpenLane, 0, 0});
    enemy->setEnabled(false);
    placePlayer({kOpenLane, 1, 9});
    EXPECT_TRUE(enemy->PlayerRaycast()) << "a held picture blocks no sight";
    scene->destroy(picture);
    step();

    // Without its own layer in the search layers the player is never the first hit.
    placeMonster({kOpenLane, 0, 0});
    enemy->setEnabled(false);
    placePlayer({kOpenLane, 1, 9});
    enemy->searchLayers.bits &= ~(1u << layers::Player);
    EXPECT_FALSE(enemy->PlayerRaycast());
}

TEST_F(EnemySightTest, BrokenPositionsAreNeverSeen) {
    enemy->enemyFOV = Vec2(0, 180);
    enemy->seeDistance = 100;
    placePlayer({std::nanf(""), 1, 5});
    EXPECT_FALSE(enemy->PlayerFOV());
    EXPECT_FALSE(enemy->PlayerRaycast());
}

}  // namespace
}  // namespace gloam::test
