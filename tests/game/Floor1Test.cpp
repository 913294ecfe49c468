// The shipped level Floor1: its menu contract, its navigation, its exit and its death
// presentation, on the real scene file.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/navigation/NavigationWorld.h"

#include <functional>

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
    // A point inside every room whose way in is open when the game starts.
    const struct {
        const char* room;
        Vec3 point;
    } rooms[] = {
        {"main hall", {0, 0, 19}},          {"day room", {-4.5f, 0, 37}},      {"exit hall", {0, 0, 43.5f}},
        {"ward", {-14, 0, 6.6f}},           {"pharmacy", {-4, 0, 10}},         {"isolation hall", {-23, 0, 7}},
        {"cell 1", {-28, 0, 2.3f}},         {"cell 2", {-28, 0, 7}},           {"cell 3", {-28, 0, 11.7f}},
        {"stairwell", {-25, 0, -2.5f}},     {"chapel", {-13.2f, 0, 33.5f}},    {"office", {3, 0, 8}},
        {"archive", {10.3f, 0, 6}},         {"canteen", {6, 0, 16}},           {"kitchen", {15, 0, 14.5f}},
        {"laundry", {25.5f, 0, 9}},         {"generator room", {24, 0, 25}},   {"north passage", {12, 0, 33.2f}},
    };
    std::vector<Vec3> corners;
    for (const auto& r : rooms) {
        EXPECT_EQ(nav->findPath(lobby, r.point, corners), NavPathStatus::Complete) << r.room;
        ASSERT_FALSE(corners.empty()) << r.room;
        EXPECT_LT(glm::length(corners.back() - r.point), 0.5f) << r.room;
    }
}

// A locked door, a door without power and a shut hinged door keep monsters out of their
// rooms as they keep the player out; once opened, the way in is there.
TEST_F(Floor1, ClosedDoorsKeepMonstersOutUntilTheyOpen) {
    frames(1);
    NavigationWorld* nav = NavigationWorld::of(*scene);
    ASSERT_TRUE(nav && nav->hasMesh());
    const struct {
        const char* room;
        Vec3 point;
        const char* door;
        std::function<void(SceneObject&)> open;
        float wait;
    } rooms[] = {
        {"surgery (locked)", {-3, 0, 21}, "Level/Doors/SurgeryDoor/Leaf", [](SceneObject& d) { d.getComponent<AutomaticDoor>()->Unlock(); }, 1.2f},
        {"morgue (locked)", {-24, 0, 20}, "Level/Doors/MorgueDoor/Leaf", [](SceneObject& d) { d.getComponent<AutomaticDoor>()->Unlock(); }, 1.2f},
        {"security office (no power)", {25, 0, 18}, "Level/Doors/SecurityDoor/Leaf", [](SceneObject& d) { d.getComponent<AutomaticDoor>()->SetPower(); }, 0.1f},
        {"showers (hinged)", {-14, 0, 19}, "Level/Doors/ShowersDoor/Hinge/Leaf", [](SceneObject& d) { d.getComponent<Door>()->Interact(); }, 0.2f},
        {"lockers (hinged)", {23, 0, -2}, "Level/Doors/LockersDoor/Hinge/Leaf", [](SceneObject& d) { d.getComponent<Door>()->Interact(); }, 0.2f},
    };
    const Vec3 lobby(0, 0, -3);
    std::vector<Vec3> corners;
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room);
        nav->findPath(lobby, r.point, corners);
        ASSERT_FALSE(corners.empty());
        EXPECT_GT(glm::length(corners.back() - r.point), 1.0f) << "the path stops at the door";
        r.open(object(r.door));
        seconds(r.wait);
        EXPECT_EQ(nav->findPath(lobby, r.point, corners), NavPathStatus::Complete);
        EXPECT_LT(glm::length(corners.back() - r.point), 0.5f);
    }
}

// The patrol covers both wings and the centre, and every waypoint a monster may choose can
// be reached from the lobby.
TEST_F(Floor1, WaypointsCoverBothWingsAndCanAllBeReached) {
    frames(1);
    NavigationWorld* nav = NavigationWorld::of(*scene);
    ASSERT_TRUE(nav && nav->hasMesh());
    SceneObject& points = object("WayPoints");
    const auto& children = points.transform().children();
    ASSERT_GE(children.size(), 12u);
    int west = 0, east = 0, centre = 0;
    std::vector<Vec3> corners;
    for (size_t i = 1; i < children.size(); ++i) {
        const Vec3 p = children[i]->position();
        const std::string name = children[i]->sceneObject().name();
        EXPECT_EQ(nav->findPath(Vec3(0, 0, -3), p, corners), NavPathStatus::Complete) << name;
        ASSERT_FALSE(corners.empty()) << name;
        EXPECT_LT(glm::length(corners.back() - p), 0.3f) << name << " lies off the mesh";
        (p.x < -7 ? west : p.x > 7 ? east : centre) += 1;
    }
    EXPECT_GE(west, 5);
    EXPECT_GE(east, 5);
    EXPECT_GE(centre, 3);
}

TEST_F(Floor1, TheExitWinsForThePlayer) {
    startPlaying();
    game->m_currenPicturestCount = game->m_needPicturesCount;
    player->transform().setPosition(Vec3(0, 1, 43.8f));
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
