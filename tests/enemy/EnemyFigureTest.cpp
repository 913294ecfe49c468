// The monster's figure in its room: the skin posed by the skeleton, the head that turns to
// a player it sees and lets go when it has lost them, the gait that follows the agent's
// speed, and the lunge its death presentation starts.

#include "EnemyTestSupport.h"

#include "platform/animation/Skeleton.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>

namespace gloam::test {
namespace {

class EnemyFigureTest : public EnemyRoomTest {
protected:
    Transform& bone(const char* path) { return scene->findByPath((std::string("Monster/Body/Hips/") + path).c_str())->transform(); }
    Transform& skull() { return bone("Spine/Chest/Neck/Skull"); }
    // Degrees between the skull's facing and the way to the player's head, seen from above.
    float headOffPlayer() {
        const Vec3 to = player->transform().position() + Vec3(0, 0.6f, 0) - skull().position();
        const Vec3 f = skull().forward();
        const float a = std::atan2(f.x, f.z) - std::atan2(to.x, to.z);
        return std::abs(glm::degrees(std::remainder(a, 2 * glm::pi<float>())));
    }
    StateAnimator& gait() { return *enemy->getComponent<StateAnimator>(); }
};

TEST_F(EnemyFigureTest, TheSkinIsPosedByItsSkeletonAtRestWhenItWakes) {
    const auto* skin = scene->findByPath("Monster/Body/Skin")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->skeleton(), nullptr);
    EXPECT_EQ(skin->palette().size(), static_cast<size_t>(skin->skeleton()->boneCount()));
    EXPECT_EQ(skin->mesh->problem(), "");
    // Hung below the skull, the eye light goes wherever the head does.
    const Vec3 glow = scene->findByPath("Monster/Body/Hips/Spine/Chest/Neck/Skull/Face/EyeGlow")->transform().position();
    EXPECT_LT(glm::distance(glow, skull().position()), 0.3f);
    EXPECT_GT(skull().position().y - monsterPosition().y, 1.8f) << "a tall figure";
}

TEST_F(EnemyFigureTest, WhileItSeesThePlayerItTurnsItsHeadToThemAndLetsGoOnceTheyAreLost) {
    placeMonster({kOpenLane, 0, 0});
    // The animation held still, so what moves the head is the turn alone.
    gait().setEnabled(false);
    const Quat neck = bone("Spine/Chest/Neck").localRotation(), head = skull().localRotation();
    // Ahead and well to the left: in sight, but not where the animation points the head.
    placePlayer({kOpenLane - 3.0f, 1, 5.0f});
    const float before = headOffPlayer();
    run(0.8f);
    ASSERT_TRUE(enemy->seePlayer);
    EXPECT_GT(before, 20.0f);
    EXPECT_LT(headOffPlayer(), 6.0f) << "the head follows the player";

    // Gone into the closet: once the follow time is over the head is the animation's again.
    agent->setEnabled(false);  // it stays where it is
    player->transform().setPosition(kCloset);
    ASSERT_TRUE(runUntil([&] { return !enemy->seePlayer; }, 8.0f));
    run(0.6f);
    EXPECT_LT(glm::angle(bone("Spine/Chest/Neck").localRotation() * glm::inverse(neck)), 1e-3f);
    EXPECT_LT(glm::angle(skull().localRotation() * glm::inverse(head)), 1e-3f) << "exactly as the animation left it";
}

TEST_F(EnemyFigureTest, TheGaitFollowsTheAgentsSpeedAndPacesTheWalk) {
    placeMonster({kOpenLane, 0, 0});
    agent->setDestination({kOpenLane, 0, 8});
    run(1.5f);
    EXPECT_EQ(gait().currentState(), "Walk");
    // The walk was made for 1.8 m/s; at the agent's speed it plays that much faster or slower.
    const double before = gait().stateTime();
    const float speed = gait().getFloat("MoveSpeed");
    run(0.5f);
    EXPECT_NEAR((gait().stateTime() - before) / 0.5, 0.556 * speed, 0.08);
}

TEST_F(EnemyFigureTest, ItsDeathPresentationMakesItLungeAtTheCameraJawWideAndScreaming) {
    placeMonster({kOpenLane, 0, 0});
    placePlayer({kOpenLane, 1, 1.3f});
    enemy->killDistance = 2;
    const Vec3 headBefore = skull().position();
    step();
    ASSERT_TRUE(enemy->m_deathGO->activeSelf());
    run(0.1f);
    EXPECT_TRUE(gait().getBool("Caught"));
    EXPECT_EQ(gait().currentState(), "Lunge");
    const SceneObject& presentation = *scene->findByPath("Monster/DeathPresentation");
    EXPECT_TRUE(presentation.transform().find("Scream")->sceneObject().getComponent<SoundEmitter>()->isPlaying());
    run(0.6f);
    const Transform& camera = presentation.transform().find("DeathCamera")->sceneObject().transform();
    const float reached = glm::distance(skull().position(), camera.position());
    EXPECT_LT(reached, 0.5f) << "the face is in the camera";
    EXPECT_GT(skull().position().z - headBefore.z, 0.4f);
    const float jaw = bone("Spine/Chest/Neck/Skull/Jaw").localEulerAngles().x;
    EXPECT_GT(std::fmod(jaw + 360.0f, 360.0f), 25.0f) << "the jaw hangs open";
    // It holds there, whatever the gait's parameters say now.
    gait().setFloat("MoveSpeed", 3.0f);
    run(0.5f);
    EXPECT_EQ(gait().currentState(), "Lunge");
}

}  // namespace
}  // namespace gloam::test
