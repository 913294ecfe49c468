// The shipped level Floor1: its menu contract, its navigation, its exit and its death
// presentation, on the real scene file.

#include "GameTestSupport.h"

#include "game/ItemSpawnPlace.h"
#include "game/ItemsSpawner.h"
#include "game/Prefs.h"
#include "game/SecurityComputer.h"
#include "game/Videcam.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "interaction/InteractObject.h"
#include "interaction/Inventory.h"
#include "interaction/Item.h"
#include "interaction/ItemsDatabase.h"
#include "interaction/PicturePaper.h"
#include "interaction/Slot.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

#include <functional>
#include <set>
#include <string>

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
    std::string text(const char* path) { return object(path).getComponent<TextLabel>()->text(); }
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

// Each game hangs eight of the ten pictures among the floor's places and scatters four
// bottles of pills; every picture is its own image with its own effect, Random and
// RandomBad among them, and the counter starts at 0/8.
TEST_F(Floor1, EveryGameHangsEightOfTenPicturesAmongMorePlaces) {
    ItemsSpawner& spawner = *object("Game").getComponent<ItemsSpawner>();
    EXPECT_EQ(game->m_needPicturesCount, 8);
    EXPECT_GE(spawner.m_picturesSpawnPoints.size(), 12u);
    EXPECT_GE(spawner.m_eyePillsSpawnPoints.size(), 6u);
    ASSERT_GE(spawner.m_picturesPrefabs.size(), 8u);
    ASSERT_TRUE(spawner.m_eyePillsPrefab);

    // Every template, made once aside: its effect and the pixels of its canvas.
    std::set<effectType> effects;
    std::set<std::vector<uint8_t>> images;
    std::set<const Sprite*> icons;
    for (const Template* t : spawner.m_picturesPrefabs) {
        SceneObject* copy = instantiate(*t, *scene);
        ASSERT_TRUE(copy) << t->name();
        const PicturePaper* paper = copy->getComponent<PicturePaper>();
        ASSERT_TRUE(paper) << t->name();
        effects.insert(paper->m_pictureEffectType);
        icons.insert(paper->m_pictureIconUI);
        const Material* canvas = copy->transform().find("Paper/Canvas")->sceneObject().getComponent<MeshRenderer>()->material;
        ASSERT_TRUE(canvas && canvas->texture) << t->name();
        images.insert(canvas->texture->pixels());
        EXPECT_EQ(copy->tag(), "Interact") << t->name();
        scene->destroy(*copy);
    }
    EXPECT_EQ(images.size(), spawner.m_picturesPrefabs.size()) << "one image a picture";
    EXPECT_EQ(icons.size(), spawner.m_picturesPrefabs.size()) << "one icon a picture";
    EXPECT_TRUE(effects.count(effectType::Random) && effects.count(effectType::RandomBad));
    EXPECT_GE(effects.size(), 6u) << "every effect of the game among them";

    frames(1);
    EXPECT_EQ(text("GameUI/Pictures/Count"), "0/8");
    std::set<const Transform*> places;
    int pictures = 0, pills = 0;
    for (PicturePaper* p : scene->findAll<PicturePaper>()) {
        ++pictures;
        places.insert(p->transform().parent());
        ASSERT_TRUE(p->transform().parent()->sceneObject().getComponent<ItemSpawnPlace>());
    }
    for (Item* item : scene->findAll<Item>())
        if (item->itemID == kEyePillsItemId) ++pills, places.insert(item->transform().parent());
    EXPECT_EQ(pictures, 8);
    EXPECT_EQ(pills, 4);
    EXPECT_EQ(places.size(), 12u) << "never two on one place";
}

// Walking straight to the exit wins nothing: the tip says what is missing and the game
// goes on.
TEST_F(Floor1, TheExitWantsEveryPicture) {
    startPlaying();
    game->m_currenPicturestCount = 7;
    player->transform().setPosition(Vec3(0, 1, 43.8f));
    frames(3);
    EXPECT_FALSE(object("Panels/GameWinPanel").activeInHierarchy());
    EXPECT_FALSE(player->locked);
    EXPECT_EQ(text("GameUI/Tip"), "I need to find all pictures before leave this place!");
}

// The security computer steps through cameras named after their rooms, in scene order.
TEST_F(Floor1, TheSecurityComputerWatchesTheRoomsThroughTheirCameras) {
    startPlaying();
    ASSERT_TRUE(scene->findFirst<SecurityComputer>());
    ASSERT_GE(game->m_videcams.size(), 3u);
    std::vector<std::string> expected;
    for (const Ref<Videcam>& v : game->m_videcams) expected.push_back("Camera " + v->m_cameraRoonName);
    EXPECT_EQ(expected.front(), "Camera Lobby");

    game->SetSecurityCameras();
    EXPECT_TRUE(object("GameUI/VidecamPanel").activeInHierarchy());
    EXPECT_TRUE(game->m_videcams[0]->m_camera->activeInHierarchy());
    EXPECT_EQ(text("GameUI/VidecamPanel/RoomName"), expected[0]);
    for (size_t i = 1; i <= expected.size(); ++i) {
        game->SetSecurityCamerasChange(1);
        EXPECT_EQ(text("GameUI/VidecamPanel/RoomName"), expected[i % expected.size()]);
    }
    game->SetSecurityCamerasChange(-1);
    EXPECT_EQ(text("GameUI/VidecamPanel/RoomName"), expected.back());
    game->SetSecurityCameras();
    EXPECT_FALSE(object("GameUI/VidecamPanel").activeInHierarchy());
    EXPECT_FALSE(player->locked);
}

// The keys and the fuse are in the item database at their ids, eye pills at 0, each with a
// name and an icon; each key opens a locked door of the floor, and the fuse is what the fuse
// box wants. Dropping the fuse on the box powers the security office.
TEST_F(Floor1, ItemsMatchTheirDatabaseAndTheDoorsTheyOpen) {
    const ItemsDatabase& db = *object("Game").getComponent<ItemsDatabase>();
    ASSERT_GE(db.Items.size(), 4u);
    for (size_t i = 0; i < db.Items.size(); ++i) {
        EXPECT_EQ(db.Items[i].id, static_cast<int>(i));
        EXPECT_FALSE(db.Items[i].name.empty());
        EXPECT_TRUE(db.Items[i].m_itemIcon) << db.Items[i].name;
    }
    EXPECT_EQ(db.Items[kEyePillsItemId].name, "Bottle of Eye Pills");
    std::set<int> keysInTheLevel;
    for (Item* item : scene->findAll<Item>()) {
        EXPECT_GE(db.GetItemInDatabaseByID(item->itemID), 0) << item->sceneObject().path();
        keysInTheLevel.insert(item->itemID);
    }
    for (const char* door : {"Level/Doors/SurgeryDoor/Leaf", "Level/Doors/MorgueDoor/Leaf"}) {
        const AutomaticDoor& d = *object(door).getComponent<AutomaticDoor>();
        EXPECT_TRUE(d.m_locked) << door;
        EXPECT_TRUE(keysInTheLevel.count(d.m_keyId)) << door << " has its key in the level";
    }
    EXPECT_TRUE(object("Level/Doors/FrontDoor/Leaf").getComponent<AutomaticDoor>()->m_jamned);
    AutomaticDoor& security = *object("Level/Doors/SecurityDoor/Leaf").getComponent<AutomaticDoor>();
    InteractObject& fuseBox = *object("Level/FuseBox").getComponent<InteractObject>();
    EXPECT_TRUE(security.m_needPower);
    EXPECT_TRUE(keysInTheLevel.count(fuseBox.m_itemToInteractId));

    startPlaying();
    EXPECT_FALSE(object("Level/PoweredLamps/SecurityLamp").activeSelf());
    fuseBox.Interact();
    frames(1);
    EXPECT_FALSE(security.m_needPower);
    EXPECT_TRUE(object("Level/Doors/SecurityDoor/Triggers").activeSelf());
    EXPECT_TRUE(object("Level/PoweredLamps/SecurityLamp").activeSelf());
    EXPECT_TRUE(object("Level/SecurityComputer/Screens").activeSelf());
}

// The inventory bar shows one slot a kind of item side by side in the order they were
// taken, the row centred over the bar; a slot used up leaves no gap.
TEST_F(Floor1, TheInventoryBarLinesUpItsSlotsAndClosesUpWhenOneGoes) {
    startPlaying();
    Inventory& inventory = *object("Game").getComponent<Inventory>();
    for (int id : {1, 2, 3}) inventory.AddItem(id, 1);
    frames(1);
    const float centre = object("GameUI/Inventory").getComponent<UIRect>()->screenRect().center().x;
    auto rects = [&] {
        std::vector<ScreenRect> r;
        for (const Ref<Slot>& slot : inventory.m_slots) r.push_back(slot->sceneObject().getComponent<UIRect>()->screenRect());
        return r;
    };
    auto expectARow = [&](const std::vector<ScreenRect>& r) {
        ASSERT_FALSE(r.empty());
        for (size_t i = 1; i < r.size(); ++i) {
            EXPECT_GT(r[i].min.x, r[i - 1].max().x) << "slot " << i << " right of the one before, apart";
            EXPECT_NEAR(r[i].min.x - r[i - 1].max().x, r[1].min.x - r[0].max().x, 0.01f) << "even spacing";
            EXPECT_NEAR(r[i].min.y, r[0].min.y, 0.01f);
        }
        EXPECT_NEAR((r.front().min.x + r.back().max().x) / 2, centre, 0.01f) << "centred on the bar";
    };
    expectARow(rects());
    EXPECT_EQ(rects().size(), 3u);

    inventory.RemoveItem(2, 1);
    frames(1);
    ASSERT_EQ(inventory.m_slots.size(), 2u);
    EXPECT_EQ(inventory.m_slots[0]->m_itemID, 1);
    EXPECT_EQ(inventory.m_slots[1]->m_itemID, 3);
    expectARow(rects());
}

// Three monsters patrolling for three and a half minutes (they stop at the set pieces on the
// way), while the player hides in the locker room behind its shut door, open the swing doors
// between the wings and the centre and the sliding doors on their way.
TEST_F(Floor1, MonstersOnPatrolOpenTheDoorsOnTheirWay) {
    runtime.settings().setInt(kEnemyMode, 2);
    ASSERT_TRUE(runtime.scenes().loadNow("Floor1"));
    scene = runtime.scene();
    game = scene->findFirst<GameControll>();
    player = scene->findFirst<PlayerController>(true);
    startPlaying();
    ASSERT_EQ(game->enemy.size(), 3u);
    player->transform().setPosition(Vec3(29.6f, 1, -6));
    frames(2);
    const char* doors[] = {"WestWingDoorSouth/HingeL/Leaf", "WestWingDoorNorth/HingeL/Leaf", "EastWingDoorSouth/HingeL/Leaf",
                           "EastWingDoorNorth/HingeL/Leaf", "PharmacyDoor/Leaf", "ChapelDoor/Leaf", "KitchenDoor/Leaf"};
    std::vector<AutomaticDoor*> leaves;
    for (const char* d : doors) leaves.push_back(object((std::string("Level/Doors/") + d).c_str()).getComponent<AutomaticDoor>());
    std::vector<bool> opened(leaves.size(), false);
    for (int frame = 0; frame < 60 * 210; ++frame) {
        runtime.step(GameLevel::kFrame);
        for (size_t i = 0; i < leaves.size(); ++i) opened[i] = opened[i] || leaves[i]->state() != 0;
    }
    EXPECT_EQ(log::countOf("YOUDIEEEEEEEEE"), 0) << "the shut door kept them out";
    for (size_t i = 0; i < leaves.size(); ++i) EXPECT_TRUE(opened[i]) << doors[i];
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

// The catch as the player sees it: nothing of the interface over it, the monster's own camera
// and its lunge, the screen flashing red at the strike and reddening again into the fade.
TEST_F(Floor1, ACatchLungesAtThePlayerWithNoInterfaceOverItAndFlashesRed) {
    startPlaying();
    ASSERT_TRUE(object("GameUI").activeSelf());
    ASSERT_TRUE(object("Player/PlayerUI").activeSelf());
    object("Monsters/Monster1").getComponent<Enemy>()->m_deathGO->setActive(true);
    const Image& flash = *object("Deaths/DeathMonster1/Flash/Red").getComponent<Image>();
    seconds(0.2f);
    EXPECT_FALSE(object("GameUI").activeInHierarchy());
    EXPECT_FALSE(object("Player/PlayerUI").activeInHierarchy());
    EXPECT_EQ(object("Monsters/Monster1").getComponent<StateAnimator>()->currentState(), "Lunge");
    EXPECT_TRUE(object("Monsters/Monster1/DeathPresentation/DeathCamera").activeInHierarchy());
    EXPECT_LT(flash.color.a, 0.05f) << "not yet";
    seconds(0.25f);
    EXPECT_GT(flash.color.a, 0.4f) << "the strike";
    seconds(1.0f);
    EXPECT_LT(flash.color.a, 0.2f);
    seconds(1.0f);
    EXPECT_GT(flash.color.a, 0.5f) << "red again as it goes black";
}

}  // namespace
}  // namespace gloam::test
