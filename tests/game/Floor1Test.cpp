// The shipped level Floor1: its menu contract, its navigation, its exit and its death
// presentation, on the real scene file.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/navigation/NavigationWorld.h"

namespace gloam::test {
namespace {

class Floor1 : public ::testing::Test {
protected:
    void SetUp() override {
        log::clearRecent();
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadNow("Floor1", &errors)) << (errors.empty() ? "" : errors.front().text());
        scene = runtime.scene();
        game = scene->findFirst<GameControll>();
        player = scene->findFirst<PlayerController>(true);
        ASSERT_TRUE(game && player);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(GameLevel::kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / GameLevel::kFrame))); }
    SceneObject& object(const char* path) {
        SceneObject* o = scene->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void startPlaying() {
        frames(1);
        game->SkipCutscene();
        seconds(1.1f);
    }

    Runtime runtime;
    Scene* scene = nullptr;
    GameControll* game = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(Floor1, OffersTheMenusGroupsAndDifficultiesAndLeavesThroughTheLoadingScene) {
    for (int id : {0, 1, 2}) {
        EXPECT_GE(game->GetEnemyModeById(id), 0) << "monster group " << id;
        EXPECT_GE(game->GetDifficultyModeById(id), 0) << "difficulty " << id;
    }
    EXPECT_EQ(game->m_loadingSceneName, "Loading");
    EXPECT_EQ(game->m_mainMenuSceneName, "MainMenu");
    EXPECT_TRUE(runtime.scenes().exists(game->m_loadingSceneName));
    EXPECT_TRUE(runtime.scenes().exists(game->m_mainMenuSceneName));
    // Every monster of every group is a monster of this level.
    for (const EnemyModes& mode : game->m_enemyModes)
        for (const Ref<Enemy>& e : mode.m_enemys) EXPECT_TRUE(e) << mode.name;
}

TEST_F(Floor1, MonstersCanWalkFromTheLobbyIntoEveryRoom) {
    frames(1);
    NavigationWorld* nav = NavigationWorld::of(*scene);
    ASSERT_TRUE(nav && nav->hasMesh());
    const Vec3 lobby(0, 0, -3);
    const struct {
        const char* room;
        Vec3 point;
    } rooms[] = {
        {"storage", {-6.5f, 0, 11.5f}}, {"office", {7.5f, 0, 11}}, {"service passage", {8, 0, 17}},
        {"ward", {-5, 0, 28}},          {"exit", {0, 0, 32.5f}},
    };
    std::vector<Vec3> corners;
    for (const auto& r : rooms) {
        EXPECT_EQ(nav->findPath(lobby, r.point, corners), NavPathStatus::Complete) << r.room;
        ASSERT_FALSE(corners.empty()) << r.room;
        EXPECT_LT(glm::length(corners.back() - r.point), 0.5f) << r.room;
    }
}

TEST_F(Floor1, TheExitWinsForThePlayer) {
    startPlaying();
    game->m_currenPicturestCount = game->m_needPicturesCount;
    player->transform().setPosition(Vec3(0, 1, 32.6f));
    frames(3);
    EXPECT_TRUE(object("Panels/GameWinPanel").activeInHierarchy());
    EXPECT_TRUE(player->lockedByDying);
}

// What a catch switches on: the monster's death presentation freezes the player, starts the
// dying fade a second later, and the game-over panel follows the kill wait and the fade.
TEST_F(Floor1, ACatchLeadsThroughTheDeathPresentationToTheGameOverPanel) {
    startPlaying();
    Enemy& monster = *object("Monsters/Monster1").getComponent<Enemy>();
    ASSERT_TRUE(monster.m_deathGO);
    const float fadeLength = game->fadeScreen->clipLength(game->fadeInAnimName);
    ASSERT_GT(fadeLength, 0.0f);

    monster.m_deathGO->setActive(true);
    seconds(0.2f);
    EXPECT_TRUE(player->lockedByDying);
    EXPECT_TRUE(object("Monsters/Monster1/DeathPresentation").activeInHierarchy());
    // The dying step comes 0.95 s after the freeze, then 1.2 s and the fade.
    seconds(0.95f + 1.2f + fadeLength - 0.4f);
    EXPECT_FALSE(object("Panels/GameOverPanel").activeInHierarchy());
    seconds(0.4f);
    EXPECT_TRUE(object("Panels/GameOverPanel").activeInHierarchy());
}

}  // namespace
}  // namespace gloam::test
