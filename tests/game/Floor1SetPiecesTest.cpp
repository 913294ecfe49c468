// Floor1's set pieces on the real scene file: the interact points its monsters stop at, the
// box in the archive that calls them, the pharmacy's dispenser, the thing in the morgue, the
// scares and sounds its trigger volumes switch on, the bottles, and the music that chains. What the
// monsters do is read from the state dump, as `gloam --dump-state` writes it.

#include "GameTestSupport.h"

#include "enemy/EnemyInteractPoint.h"
#include "enemy/EnemyReactionTrigger.h"
#include "game/Prefs.h"
#include "interaction/InteractObject.h"
#include "platform/app/StateDump.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Document.h"

#include <functional>
#include <string>
#include <vector>

namespace gloam::test {
namespace {

constexpr int kTheWatcher = 0;  // one monster
constexpr int kThePack = 2;     // three monsters
// Inside the locker room behind its shut door: no monster sees or reaches the player there.
constexpr Vec3 kLockers{29.6f, 1, -6};

// One parsed state dump, read by object path.
class Dump {
public:
    explicit Dump(Runtime& runtime) {
        ParsedDocument doc = parseDocument(dumpState(runtime), "state.json");
        for (const DocError& e : doc.errors) ADD_FAILURE() << e.text();
        m_root = std::move(doc.root);
    }
    std::string active(std::string_view path) const {
        const DocNode* o = object(path);
        return o && o->get("active") ? o->get("active")->scalar() : "";
    }
    std::string enabled(std::string_view path, std::string_view type) const {
        const DocNode* c = component(path, type);
        return c && c->get("enabled") ? c->get("enabled")->scalar() : "";
    }
    // A field's scalar; an empty reference reads as "".
    std::string field(std::string_view path, std::string_view type, std::string_view name) const {
        const DocNode* c = component(path, type);
        const DocNode* v = c && c->get("fields") ? c->get("fields")->get(name) : nullptr;
        if (!v) ADD_FAILURE() << "no field " << type << "." << name << " on " << path;
        return v ? v->scalar() : "";
    }
    // Whether a clip animator's clip of that name plays.
    bool clipPlays(std::string_view path, std::string_view clip) const {
        const DocNode* c = component(path, "ClipAnimator");
        const DocNode* states = c && c->get("fields") ? c->get("fields")->get("m_states") : nullptr;
        for (size_t i = 0; states && i < states->size(); ++i)
            if ((*states)[i].get("name")->scalar() == clip) return (*states)[i].get("playing")->scalar() == "true";
        ADD_FAILURE() << "no clip " << clip << " on " << path;
        return false;
    }

private:
    const DocNode* object(std::string_view path) const {
        const DocNode* objects = m_root ? m_root->get("objects") : nullptr;
        for (size_t i = 0; objects && i < objects->size(); ++i)
            if ((*objects)[i].get("path")->scalar() == path) return &(*objects)[i];
        ADD_FAILURE() << "no object " << path << " in the dump";
        return nullptr;
    }
    const DocNode* component(std::string_view path, std::string_view type) const {
        const DocNode* o = object(path);
        const DocNode* components = o ? o->get("components") : nullptr;
        for (size_t i = 0; components && i < components->size(); ++i)
            if ((*components)[i].get("type")->scalar() == type) return &(*components)[i];
        ADD_FAILURE() << "no " << type << " on " << path;
        return nullptr;
    }
    std::unique_ptr<DocNode> m_root;
};

class Floor1SetPieces : public ::testing::Test {
protected:
    // Floor1 with the given monster group, the opening text dismissed and the group out.
    void play(int enemyMode) {
        log::clearRecent();
        runtime.settings().setInt(kEnemyMode, enemyMode);
        ASSERT_TRUE(runtime.scenes().loadNow("Floor1"));
        scene = runtime.scene();
        game = scene->findFirst<GameControll>();
        player = scene->findFirst<PlayerController>(true);
        ASSERT_TRUE(game && player);
        frames(1);
        game->SkipCutscene();
        seconds(1.1f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(GameLevel::kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / GameLevel::kFrame))); }
    // Steps until `done` holds, at most `limit` seconds; false if it never did.
    bool until(const std::function<bool()>& done, float limit) {
        for (int i = 0; i < static_cast<int>(limit / GameLevel::kFrame); ++i) {
            if (done()) return true;
            runtime.step(GameLevel::kFrame);
        }
        return done();
    }
    SceneObject& object(const std::string& path) {
        SceneObject* o = scene->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    EnemyInteractPoint& point(const std::string& path) { return *object(path).getComponent<EnemyInteractPoint>(); }
    SoundEmitter& sound(const std::string& path) { return *object(path).getComponent<SoundEmitter>(); }
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        frames(2);
    }
    // The monsters are kept out of a test of the player's own doings.
    void withoutMonsters() {
        for (Enemy* e : scene->findAll<Enemy>()) e->sceneObject().setActive(false);
    }
    // A finger on the object's place on the screen, down in one frame and up in the next.
    void tap(const std::string& path) {
        const Camera* camera = mainCamera(*scene);
        ASSERT_NE(camera, nullptr);
        const Vec2 p(camera->worldToScreenPoint(object(path).transform().position()));
        runtime.input().useMode(InputMode::Touch);
        runtime.input().touchDown(0, p);
        frames(1);
        runtime.input().touchUp(0, p);
        frames(1);
    }

    Runtime runtime;
    Scene* scene = nullptr;
    GameControll* game = nullptr;
    PlayerController* player = nullptr;
};

// Monsters patrolling while the player hides: the first that passes a patrol point stops,
// faces the point's start and performs; the dump shows the point taken, the monster's agent
// off, its action state, and the point's props answering the middle and end events.
TEST_F(Floor1SetPieces, APatrollingMonsterPerformsAnInteractPointAndTheDumpShowsItsEvents) {
    struct Effect {
        const char* path;
        const char* clip;  // a clip that plays; none: the object's sound plays (or not)
        bool on;
    };
    struct Point {
        const char* path;
        const char* action;  // the monster's animator state while it performs
        std::vector<Effect> afterMiddle, afterEnd;
    };
    const Point points[] = {
        {"SetPieces/NorthPassageFrame", "Look",
         {{"SetPieces/NorthPassageFrame/Frame", "FrameSwing", true}, {"SetPieces/NorthPassageFrame/Frame", nullptr, true}},
         {{"SetPieces/NorthPassageFrame/Frame", "FrameCrooked", true}}},
        {"SetPieces/LockersKnock", "Knock",
         {{"SetPieces/LockersKnock/Knocking", nullptr, true}, {"SetPieces/LockersKnock/Handle", nullptr, true}},
         {{"SetPieces/LockersKnock/Knocking", nullptr, false}}},
    };
    play(kThePack);
    moveTo(kLockers);
    std::vector<EnemyInteractPoint*> candidates;
    for (const Point& p : points) candidates.push_back(&point(p.path));
    const Point* taken = nullptr;
    ASSERT_TRUE(until(
        [&] {
            for (size_t i = 0; i < candidates.size(); ++i)
                if (candidates[i]->m_used) taken = &points[i];
            return taken != nullptr;
        },
        480.0f))
        << "no monster stopped at a patrol point in eight minutes";
    SCOPED_TRACE(taken->path);
    EnemyInteractPoint& ip = point(taken->path);
    ASSERT_TRUE(ip.m_enemyAI);
    const std::string monster = ip.m_enemyAI->sceneObject().path();
    auto expectEffects = [&](const Dump& dump, const std::vector<Effect>& effects) {
        for (const Effect& e : effects) {
            if (e.clip) {
                EXPECT_EQ(dump.clipPlays(e.path, e.clip), e.on) << e.path << " " << e.clip;
            } else {
                EXPECT_EQ(dump.field(e.path, "SoundEmitter", "m_playing"), e.on ? "true" : "false") << e.path;
            }
        }
    };

    seconds(ip.m_waitTimeToMidleEvent + 0.1f);
    {
        const Dump dump(runtime);
        EXPECT_EQ(dump.field(monster, "Enemy", "m_interactPoint"), taken->path);
        EXPECT_EQ(dump.field(monster, "Enemy", "m_enemyUsingPoint"), "true");
        EXPECT_EQ(dump.enabled(monster, "NavAgent"), "false");
        EXPECT_EQ(dump.field(monster, "StateAnimator", "m_stateName"), taken->action);
        EXPECT_EQ(dump.field(taken->path, "EnemyInteractPoint", "m_enemyAI"), monster);
        EXPECT_EQ(dump.field(taken->path, "EnemyInteractPoint", "m_alreadyUsed"), "true");
        expectEffects(dump, taken->afterMiddle);
    }
    seconds(ip.m_waitTimeToEndEvent - ip.m_waitTimeToMidleEvent + 0.2f);
    {
        const Dump dump(runtime);
        EXPECT_EQ(dump.field(monster, "Enemy", "m_interactPoint"), "") << "patrolling again";
        EXPECT_EQ(dump.field(monster, "Enemy", "m_enemyUsingPoint"), "false");
        EXPECT_EQ(dump.enabled(monster, "NavAgent"), "true");
        EXPECT_EQ(dump.field(taken->path, "EnemyInteractPoint", "m_alreadyUsed"), "true");
        expectEffects(dump, taken->afterEnd);
    }
    EXPECT_EQ(log::countOf("YOUDIEEEEEEEEE"), 0);
}

// Walking down the archive's west aisle brings the box down off its shelf; the crash calls
// every monster to it. The one that comes looking takes the pick-up point there, lifts the
// box into its hand at the middle and sets it down in the aisle at the end.
TEST_F(Floor1SetPieces, TheArchiveBoxFallsCallsTheMonsterAndItPicksTheBoxUp) {
    play(kTheWatcher);
    SceneObject& box = object("SetPieces/ArchiveFall/Box");
    EXPECT_FALSE(box.getComponent<Rigidbody>()->enabled()) << "still until the trip wire";
    EXPECT_FALSE(object("SetPieces/ArchiveFall/PickUpPoint").activeSelf());

    moveTo(Vec3(12.7f, 1, 4.4f));
    seconds(1.5f);
    const Vec3 fallen = box.transform().position();
    EXPECT_LT(fallen.y, 0.3f) << "on the floor";
    EXPECT_TRUE(object("SetPieces/ArchiveFall/PickUpPoint").activeSelf());
    Enemy& watcher = *object("Monsters/Monster1").getComponent<Enemy>();
    EXPECT_TRUE(watcher.searchPlayer) << "called";
    EXPECT_LT(glm::distance(watcher.lastSeenPoint(), fallen), 0.5f) << "to the box";

    moveTo(kLockers);
    EnemyInteractPoint& pickUp = point("SetPieces/ArchiveFall/PickUpPoint");
    ASSERT_TRUE(until([&] { return pickUp.m_used; }, 90.0f)) << "the monster came and took the point";
    ASSERT_EQ(pickUp.m_enemyAI.get(), &watcher);
    ASSERT_FALSE(watcher.m_enemyHandsObjects.empty());
    const std::string parcel = watcher.m_enemyHandsObjects[0]->path();

    seconds(pickUp.m_waitTimeToMidleEvent + 0.1f);
    {
        const Dump dump(runtime);
        EXPECT_EQ(dump.field("Monsters/Monster1", "StateAnimator", "m_stateName"), "PickUp");
        EXPECT_EQ(dump.active(parcel), "true") << "the box in its hand";
        EXPECT_EQ(dump.active("SetPieces/ArchiveFall/Box"), "false");
        EXPECT_EQ(dump.active("SetPieces/ArchiveFall/SetDown"), "false");
    }
    seconds(pickUp.m_waitTimeToEndEvent - pickUp.m_waitTimeToMidleEvent + 0.2f);
    {
        const Dump dump(runtime);
        EXPECT_EQ(dump.active(parcel), "false");
        EXPECT_EQ(dump.active("SetPieces/ArchiveFall/SetDown"), "true") << "set down in the aisle";
        EXPECT_EQ(dump.field("Monsters/Monster1", "Enemy", "m_interactPoint"), "");
    }
    EXPECT_EQ(log::countOf("YOUDIEEEEEEEEE"), 0);
}

// A tap on the dispenser starts its announcement; only once that has played out does a
// bottle of eye pills lie in the tray, where a tap takes it. The machine works once.
TEST_F(Floor1SetPieces, ThePharmacyDispenserHandsOutEyePillsWhenItsAnnouncementEnds) {
    play(kTheWatcher);
    withoutMonsters();
    // In front of the counter, looking down at the machine.
    moveTo(Vec3(-4.25f, 1, 9.6f));
    player->transform().setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    player->cameraTransform->setLocalRotation(glm::angleAxis(glm::radians(25.0f), Vec3(1, 0, 0)));
    frames(1);
    SoundEmitter& announcement = sound("SetPieces/PharmacyDispenser/Speaker");
    SceneObject& dispensed = object("SetPieces/PharmacyDispenser/Tray/Dispensed");

    tap("SetPieces/PharmacyDispenser/Cabinet");
    EXPECT_TRUE(announcement.isPlaying());
    seconds(announcement.clip()->length() - 0.3f);
    EXPECT_FALSE(dispensed.activeSelf()) << "not while the announcement plays";
    seconds(0.5f);
    ASSERT_TRUE(dispensed.activeSelf());
    EXPECT_TRUE(sound("SetPieces/PharmacyDispenser/Tray").isPlaying());

    const int pills = game->m_eyesCount;
    seconds(0.6f);  // the bottle has slid into the tray
    tap("SetPieces/PharmacyDispenser/Tray/Dispensed/Slide/Bottle");
    seconds(3.0f);
    EXPECT_EQ(game->m_eyesCount, pills + 1);
    EXPECT_TRUE(dispensed.activeSelf()) << "the tray stays, empty";

    tap("SetPieces/PharmacyDispenser/Cabinet");
    EXPECT_FALSE(announcement.isPlaying()) << "one announcement, one bottle";
}

// Nothing is in the morgue until the player first walks into the security office; then the
// thing there wanders from place to place within the morgue's floor, and walking into it is
// a catch: its face up close, and the game-over panel after the fade.
TEST_F(Floor1SetPieces, TheMorgueWandererComesWithTheSecurityOfficeAndItsTouchKills) {
    play(kTheWatcher);
    withoutMonsters();
    SceneObject& wanderer = object("SetPieces/MorgueWanderer/Wanderer");
    EXPECT_FALSE(wanderer.activeInHierarchy());
    moveTo(Vec3(23, 1, 18));
    ASSERT_TRUE(wanderer.activeInHierarchy());

    moveTo(kLockers);
    const Vec3 start = wanderer.transform().position();
    float farthest = 0;
    for (int s = 0; s < 60; ++s) {
        seconds(1);
        const Vec3 p = wanderer.transform().position();
        farthest = std::max(farthest, glm::distance(p, start));
        EXPECT_TRUE(p.x > -31 && p.x < -21.4 && p.z > 14 && p.z < 26) << "in the morgue at " << p.x << ", " << p.z;
    }
    EXPECT_GT(farthest, 2.0f) << "it wanders";
    EXPECT_GT(log::countOf("STOPPPPP"), 0);

    const Vec3 at = wanderer.transform().position();
    moveTo(Vec3(at.x, 1, at.z));
    seconds(0.1f);
    EXPECT_TRUE(player->lockedByDying);
    EXPECT_TRUE(object("SetPieces/MorgueWanderer/Wanderer/DeathPresentation").activeInHierarchy());
    seconds(5);
    EXPECT_LT(glm::distance(wanderer.transform().position(), at), 0.5f) << "it stopped where it caught";
    EXPECT_TRUE(object("Panels/GameOverPanel").activeInHierarchy());
}

// The trigger volumes: walking up to the second isolation cell shows a figure in it that is
// gone within a second, and a cry follows a moment later; walking into the day room plays
// the piano, every time.
TEST_F(Floor1SetPieces, TriggerVolumesSwitchOnTheScareAndThePiano) {
    play(kTheWatcher);
    withoutMonsters();
    SoundEmitter& cry = sound("SetPieces/CellScare/Scare/Cry");
    moveTo(Vec3(-23.4f, 1, 7));
    EXPECT_TRUE(object("SetPieces/CellScare/Scare").activeInHierarchy());
    EXPECT_NE(scene->findByPath("SetPieces/CellScare/Scare/Figure"), nullptr);
    EXPECT_FALSE(cry.isPlaying()) << "not yet";
    seconds(0.2f);
    EXPECT_TRUE(cry.isPlaying());
    seconds(0.7f);
    EXPECT_EQ(scene->findByPath("SetPieces/CellScare/Scare/Figure"), nullptr) << "gone";

    SoundEmitter& piano = sound("SetPieces/DayRoomPiano/Keys");
    for (int visit = 0; visit < 2; ++visit) {
        moveTo(Vec3(0, 1, 30));
        piano.stop();
        moveTo(Vec3(0, 1, 34));
        EXPECT_TRUE(piano.isPlaying()) << "visit " << visit;
    }
}

// The bottles by the showers rattle while a monster is in the west cross corridor in front
// of them, not for one behind the wall in the showers, nor for the player.
TEST_F(Floor1SetPieces, TheBottlesRattleForAMonsterInTheCorridorOnly) {
    play(kTheWatcher);
    EnemyReactionTrigger& bottles = *object("SetPieces/WestCrossBottles").getComponent<EnemyReactionTrigger>();
    Enemy& monster = *object("Monsters/Monster1").getComponent<Enemy>();
    monster.setEnabled(false);  // it stands where it is put
    monster.agent->resetPath();
    const struct {
        const char* where;
        Vec3 monster, player;
        int reacting;
    } cases[] = {
        {"a monster in the corridor", {-14.5f, 0, 26.8f}, kLockers, 1},
        {"a monster in the showers behind the wall", {-14.5f, 0, 24.9f}, kLockers, 0},
        {"the player in the corridor", {0, 0, 19}, {-14.5f, 1, 26.8f}, 0},
    };
    for (const auto& c : cases) {
        monster.transform().setPosition(c.monster);
        player->transform().setPosition(c.player);
        frames(3);
        EXPECT_EQ(bottles.reactionState(), c.reacting) << c.where;
        EXPECT_EQ(bottles.m_AS->isPlaying(), c.reacting == 1) << c.where;
    }
}

// The opening music plays once while the story is read; then the level's loop takes over,
// and pausing holds the loop.
TEST_F(Floor1SetPieces, TheOpeningMusicGivesWayToTheLoopThatPausingHolds) {
    play(kTheWatcher);
    SoundEmitter& opening = sound("LevelSounds/Opening");
    SoundEmitter& loop = sound("LevelSounds/Music");
    EXPECT_TRUE(opening.isPlaying());
    EXPECT_FALSE(opening.loop);
    EXPECT_FALSE(loop.enabled());
    ASSERT_TRUE(until([&] { return !opening.isPlaying(); }, opening.clip()->length()));
    frames(1);
    EXPECT_TRUE(loop.enabled());
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_TRUE(loop.loop);
    game->PauseGame();
    EXPECT_TRUE(loop.isPaused());
    game->PauseGame();
    EXPECT_TRUE(loop.isPlaying());
}

}  // namespace
}  // namespace gloam::test
