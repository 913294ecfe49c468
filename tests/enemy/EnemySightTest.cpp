// The sight test: one field-of-view angle from the head, then one ray from the monster's
// origin against its search layers, within seeDistance.

#include "EnemyTestSupport.h"

#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>
#include <random>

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

// The sight ray as it was first written: a ray of unlimited length, the player as its first
// hit, and only then the distance against seeDistance. `pastOrigin` tells whether the ray
// met the player beyond the point it was cast toward.
bool unlimitedRaySight(Enemy& enemy, PhysicsWorld& physics, const SceneObject& player, bool* pastOrigin) {
    const Vec3 origin = enemy.transform().position();
    const Vec3 target = player.transform().position();
    const Vec3 direction = target - origin;
    if (glm::dot(direction, direction) == 0.0f) return false;
    RaycastHit hit;
    if (!physics.raycast(origin, direction, kUnlimited, enemy.searchLayers, hit)) return false;
    if (hit.object != &player) return false;
    *pastOrigin = hit.distance > glm::distance(origin, target);
    return glm::distance(origin, target) <= enemy.seeDistance;
}

TEST_F(EnemySightTest, TheShortRayAnswersAsTheUnlimitedRayOnRandomPlacements) {
    PhysicsWorld& physics = *PhysicsWorld::of(*scene);
    std::mt19937 random(1234);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    // Clutter: boxes on layers the monster searches and on one it does not, turned every way.
    const int layerChoice[] = {layers::Walls, layers::Default, layers::Props, layers::TransparentFX};
    for (int i = 0; i < 60; ++i) {
        SceneObject& box = scene->createObject("Clutter");
        box.setLayer(layerChoice[i % 4]);
        box.transform().setPosition({uniform(-14, 14), uniform(0, 3), uniform(-14, 14)});
        box.transform().setEulerAngles({uniform(0, 360), uniform(0, 360), uniform(0, 360)});
        box.addComponent<BoxCollider>()->size = Vec3(uniform(0.2f, 3), uniform(0.2f, 3), uniform(0.2f, 3));
    }
    // The player's controller would set the capsule's centre and move it on each step.
    player->setEnabled(false);
    CharacterMover& mover = *player->getComponent<CharacterMover>();
    // With the capsule around the player's origin, and moved up or aside so that the origin
    // lies outside it: a ray toward the origin may then meet the player only past it, or
    // not at all.
    const Vec3 centres[] = {{0, 0, 0}, {0, 0.4f, 0}, {0, 1.6f, 0}, {0.9f, 0.2f, 0}};
    int seen = 0, blocked = 0, tooFar = 0, pastOrigins = 0, placements = 0;
    for (const Vec3& centre : centres) {
        mover.center = centre;
        step();  // shape fields take effect at a step
        for (int i = 0; i < 1500; ++i, ++placements) {
            enemy->transform().setPosition({uniform(-14, 14), uniform(0, 1.5f), uniform(-14, 14)});
            player->transform().setPosition({uniform(-14, 14), uniform(-0.5f, 3), uniform(-14, 14)});
            enemy->seeDistance = uniform(0, 40);
            // Mostly without a step between placement and query: queries follow transforms.
            if (i % 10 == 0) step();
            bool pastOrigin = false;
            const bool expected = unlimitedRaySight(*enemy, physics, player->sceneObject(), &pastOrigin);
            ASSERT_EQ(enemy->PlayerRaycast(), expected)
                << "monster at " << monsterPosition().x << ", " << monsterPosition().y << ", " << monsterPosition().z
                << "; player at " << player->transform().position().x << ", " << player->transform().position().y
                << ", " << player->transform().position().z << "; seeDistance " << enemy->seeDistance;
            if (expected) {
                ++seen;
                pastOrigins += pastOrigin ? 1 : 0;
            } else if (glm::distance(monsterPosition(), player->transform().position()) > enemy->seeDistance) {
                ++tooFar;
            } else {
                ++blocked;
            }
        }
    }
    // The placements cover every answer, each many times, and sightings where the ray met
    // the player only past its origin.
    EXPECT_GT(seen, placements / 20);
    EXPECT_GT(blocked, placements / 20);
    EXPECT_GT(tooFar, placements / 20);
    EXPECT_GT(pastOrigins, 20);
}

}  // namespace
}  // namespace gloam::test
