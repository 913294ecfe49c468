// Interact points: which monster takes which point, the walk there, the action with its
// prop and events, how it ends or is broken; and the monster calls of EnemyCall.

#include "EnemyTestSupport.h"

#include "enemy/EnemyCall.h"
#include "enemy/EnemyInteractPoint.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/core/Layers.h"

namespace gloam::test {
namespace {

// Takes one monster through the life of an interact point and reads the outcome tick by tick. A
// test places the monster, and sometimes the player, advances the game with step(), run() or
// runUntil(), then inspects the monster, its agent and the point. The usual path is a sweep that
// claims the point, a walk to its start place, an action during which the agent is off, and timed
// events until the end or an interruption gives the agent back. Tests that loop over cases reload
// the room first, because a claimed point stays claimed and would spoil the next case.
class EnemyInteractTest : public EnemyRoomTest {
protected:
    const char* room() const override { return "InteractRoom"; }

    // Throws instead of asserting, because gtest's ASSERT macros only compile in functions that
    // return void and a reference cannot stand for "not found". The message carries the path that
    // failed.
    EnemyInteractPoint& point(const char* name) {
        SceneObject* o = scene->findByPath(name);
        EnemyInteractPoint* p = o ? o->getComponent<EnemyInteractPoint>() : nullptr;
        if (!p) throw std::runtime_error(std::string("no interact point ") + name);
        return *p;
    }
    // Takes hidden parents into account, unlike activeSelf(). A path that finds nothing also reads
    // as not active, so a negative check alone does not prove that the object exists.
    bool active(const char* path) const {
        const SceneObject* o = scene->findByPath(path);
        return o && o->activeInHierarchy();
    }
    SceneObject& parcelInHand() const { return *enemy->m_enemyHandsObjects.at(0); }
    bool acting() const { return enemy->m_enemyUsingPoint; }

    // Puts the monster on the point's start place, already facing its way: it takes the
    // point at the next sweep that meets it and begins at once.
    double startActionAt(EnemyInteractPoint& p) {
        // The returned time is that of the tick on which acting() was first seen, and callers
        // measure the point's delays from it. The check inside is an EXPECT, so a caller runs on
        // even if the action never began.
        const Transform& start = *p.m_enemyStartActionPoint;
        placeMonster(start.position());
        enemy->transform().setRotation(start.rotation());
        EXPECT_TRUE(runUntil([&] { return acting(); }, 2)) << "the action begins";
        return runtime->time().time;
    }
};

TEST_F(EnemyInteractTest, APatrollingMonsterTakesAPatrolPointPerformsItAndNoMonsterEverTakesItAgain) {
    EnemyInteractPoint& table = point("PickUpTable");
    const Transform& start = *table.m_enemyStartActionPoint;

    ASSERT_TRUE(runUntil([&] { return enemy->m_interactPoint.get() == &table; }, 6)) << "its patrol passes the table";
    // The two flags live differently: m_alreadyUsed is set when a monster claims the point, while
    // m_used waits until the action begins. Later in this test the end clears m_used but leaves
    // m_alreadyUsed, which is what keeps the point from being claimed again.
    EXPECT_TRUE(table.m_alreadyUsed);
    EXPECT_FALSE(table.m_used);
    step();
    EXPECT_EQ(agent->destination(), start.position()) << "it leaves its waypoint for the point";

    ASSERT_TRUE(runUntil([&] { return acting(); }, 15)) << "it walks there and turns to the start point's direction";
    const double began = runtime->time().time;
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(monsterPosition(), start.position()) << "it stands exactly on the start point";
    // This is the angle between two rotations in degrees. abs() is needed because q and -q are the
    // same rotation, and min() because rounding can push the dot product just above 1, where
    // acos() gives NaN.
    EXPECT_LT(glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(enemy->transform().rotation(), start.rotation()))))),
              0.1f);
    EXPECT_EQ(enemy->animator->getInt("ActionId"), 3);
    EXPECT_TRUE(table.m_used);
    EXPECT_EQ(table.m_enemyAI.get(), enemy);
    EXPECT_TRUE(active("PickUpTable/LampLight")) << "start event";
    EXPECT_FALSE(parcelInHand().activeSelf());

    ASSERT_TRUE(runUntil([&] { return parcelInHand().activeSelf(); }, 5)) << "the middle shows the prop";
    // The change is only seen on whole ticks, so the delay can be off by about a frame; one and a
    // half frames leaves room for that.
    EXPECT_NEAR(runtime->time().time - began, 2.0, 1.5 * kFrame);
    EXPECT_FALSE(active("PickUpTable/Parcel")) << "middle event";
    EXPECT_TRUE(acting());

    ASSERT_TRUE(runUntil([&] { return !acting(); }, 5));
    EXPECT_NEAR(runtime->time().time - began, 5.0, 1.5 * kFrame);
    EXPECT_FALSE(parcelInHand().activeSelf());
    EXPECT_TRUE(active("Bin/Parcel")) << "end event";
    EXPECT_EQ(enemy->m_interactPoint.get(), nullptr);
    EXPECT_TRUE(agent->enabled());
    EXPECT_EQ(enemy->animator->getInt("ActionId"), 0);
    EXPECT_FALSE(table.m_used) << "m_usingOnceTime is false";
    EXPECT_TRUE(table.m_alreadyUsed) << "never cleared";
    step();
    EXPECT_GT(enemy->currentWayPoint(), 0) << "back on patrol with a new waypoint";

    // Both monsters stand on the start point for several sweeps: neither takes it.
    Enemy& other = *scene->findByPath("Monster2")->getComponent<Enemy>();
    // Monster2 is hidden when the room loads, so it must be shown before it can sweep at all.
    other.sceneObject().setActive(true);
    placeMonster(start.position());
    other.transform().setPosition(start.position() + Vec3(0, 0, 0.8f));
    for (int i = 0; i < 90; ++i) {
        step();
        EXPECT_EQ(enemy->m_interactPoint.get(), nullptr);
        EXPECT_EQ(other.m_interactPoint.get(), nullptr);
    }
}

TEST_F(EnemyInteractTest, SearchPointsServeOnlyASearchNearTheLastSeenPointAndPatrolPointsOnlyPatrol) {
    struct Case {
        const char* what;
        const char* point;
        bool searching;
        float lastSeenAway;  // distance of the monster's last seen point from the start point
        bool taken;
        int layer = layers::Interact;
    };
    // The three distances pin an inclusive limit of 15: 14.9 and 15.0 are taken, 15.1 is not. The
    // other rows each break one further condition, the monster's state, the kind of point or its
    // layer, while the monster still stands on the start point.
    const Case cases[] = {
        {"search point, last seen 14.9 away", "SearchCabinet", true, 14.9f, true},
        {"search point, last seen exactly 15 away", "SearchCabinet", true, 15.0f, true},
        {"search point, last seen 15.1 away", "SearchCabinet", true, 15.1f, false},
        {"search point, patrolling", "SearchCabinet", false, 0, false},
        {"patrol point, searching", "PickUpTable", true, 5.0f, false},
        {"search point on the layer rays ignore", "SearchCabinet", true, 5.0f, false, layers::IgnoreRaycast},
    };
    for (const Case& c : cases) {
        // A fresh room for each row: the first row leaves SearchCabinet claimed, so without this
        // the second would fail whatever its distance.
        load();
        EnemyInteractPoint& p = point(c.point);
        p.sceneObject().setLayer(c.layer);
        const Vec3 start = p.m_enemyStartActionPoint->position();
        placeMonster(start);
        // The offset runs along one axis only, so its length is exactly lastSeenAway. The call
        // also starts the search that the row needs.
        if (c.searching) enemy->CallEnemy(start + Vec3(0, 0, -c.lastSeenAway));
        // The zero has a second use: when the point is taken, the speed must read 1.5 again, which
        // shows that a reset to patrol ran and rewrote it.
        agent->speed = 0;  // it stays by the point while it sweeps
        const bool took = runUntil([&] { return enemy->m_interactPoint.get() == &p; }, 1.5f);
        EXPECT_EQ(took, c.taken) << c.what;
        EXPECT_EQ(p.m_alreadyUsed, c.taken) << c.what;
        if (took) {
            EXPECT_FALSE(enemy->searchPlayer) << c.what << ": taking it ends the search";
            EXPECT_EQ(enemy->lastSeenPoint(), Vec3(0.0f)) << c.what;
            EXPECT_FLOAT_EQ(agent->speed, 1.5f) << c.what << ": through a reset to patrol";
        } else {
            EXPECT_EQ(enemy->searchPlayer, c.searching) << c.what;
        }
    }
}

TEST_F(EnemyInteractTest, AMiddleLaterThanTheEndShowsThePropAfterTheActionAndLeavesItShown) {
    EnemyInteractPoint& table = point("PickUpTable");
    // The usual order is turned round: the action ends at 1 s and its middle comes at 3 s. The end
    // therefore hides a prop that is not yet shown, and the middle shows it two seconds later with
    // no end left to hide it.
    table.m_waitTimeToMidleEvent = 3;
    table.m_waitTimeToEndEvent = 1;
    table.m_usingOnceTime = true;
    const double began = startActionAt(table);

    ASSERT_TRUE(runUntil([&] { return !acting(); }, 2));
    EXPECT_NEAR(runtime->time().time - began, 1.0, 1.5 * kFrame);
    EXPECT_TRUE(table.m_used) << "m_usingOnceTime keeps it used";
    EXPECT_TRUE(active("Bin/Parcel"));
    EXPECT_FALSE(parcelInHand().activeSelf());
    EXPECT_TRUE(active("PickUpTable/Parcel")) << "no middle yet";

    ASSERT_TRUE(runUntil([&] { return parcelInHand().activeSelf(); }, 3));
    EXPECT_NEAR(runtime->time().time - began, 3.0, 1.5 * kFrame);
    EXPECT_FALSE(active("PickUpTable/Parcel")) << "the middle event fires after the end";
    run(3);
    EXPECT_TRUE(parcelInHand().activeSelf()) << "nothing hides it again";
}

TEST_F(EnemyInteractTest, SightOrACallDuringTheActionBreaksItOnTheSameTick) {
    struct Case {
        const char* what;
        bool sight;  // else a call
    };
    // Each case waits for the prop to be in hand first, so that the interruption has something
    // visible to undo.
    for (const Case c : {Case{"sees the player", true}, Case{"is called", false}}) {
        load();
        EnemyInteractPoint& table = point("PickUpTable");
        const double began = startActionAt(table);
        ASSERT_TRUE(runUntil([&] { return parcelInHand().activeSelf(); }, 3));

        // The monster faces east across the room, past the table.
        const Vec3 there = c.sight ? placePlayer({-2, 1, 2}) : Vec3(4, 0, 2);
        // Placing the player does not break the action by itself; the monster has to tick.
        // Checking here and again after one step() ties the break to that single tick.
        ASSERT_TRUE(acting()) << c.what;
        if (!c.sight) enemy->CallEnemy(there);
        step();
        EXPECT_FALSE(acting()) << c.what;
        EXPECT_EQ(enemy->m_interactPoint.get(), nullptr) << c.what;
        EXPECT_FALSE(parcelInHand().activeSelf()) << c.what << ": the prop disappears";
        EXPECT_TRUE(agent->enabled()) << c.what;
        EXPECT_EQ(enemy->animator->getInt("ActionId"), 0) << c.what;
        // An interruption releases m_used just as a normal end does, but the claim in
        // m_alreadyUsed survives it, so a broken action still spends the point.
        EXPECT_FALSE(table.m_used) << c.what;
        EXPECT_TRUE(table.m_alreadyUsed) << c.what;
        EXPECT_EQ(agent->destination(), there) << c.what << ": it heads off on the same tick";
        if (c.sight) {
            EXPECT_TRUE(enemy->seePlayer) << c.what;
        } else {
            EXPECT_TRUE(enemy->searchPlayer) << c.what;
            EXPECT_EQ(enemy->lastSeenPoint(), there) << c.what;
        }
        const Vec3 from = monsterPosition();
        // Runs until 6 s after the action began, past the 5 s at which this table's end event
        // would have fired. With the break at about 2 s, that leaves roughly 4 s to wait.
        run(6.0f - static_cast<float>(runtime->time().time - began));
        EXPECT_FALSE(active("Bin/Parcel")) << c.what << ": a broken action fires no end event";
        EXPECT_GT(glm::distance(monsterPosition(), from), 1.0f) << c.what;
    }
}

TEST_F(EnemyInteractTest, APointDestroyedDuringItsActionGivesTheMonsterItsAgentBack) {
    EnemyInteractPoint& table = point("PickUpTable");
    startActionAt(table);
    scene->destroy(table.sceneObject());
    // From here on only the monster is inspected, since table refers to a component of the
    // destroyed object.
    step(2);
    EXPECT_FALSE(acting());
    EXPECT_TRUE(agent->enabled());
    EXPECT_EQ(enemy->animator->getInt("ActionId"), 0);
    step();
    EXPECT_GT(enemy->currentWayPoint(), 0) << "patrolling again";
}

TEST_F(EnemyInteractTest, TheSearchRadiusSwingsAtTwentyUnitsASecondOnlyWhileTheMonsterSeesNoPlayer) {
    ASSERT_FLOAT_EQ(enemy->m_radiusToFindInteractObjects, 4);
    // At 60 ticks a second this is a third of a unit per tick. The 90 ticks below cover 30 units,
    // enough for several full swings between 0 and 4.
    const float stepLength = 20.0f * kFrame;
    float lowest = 0, highest = 0;
    for (int i = 0; i < 90; ++i) {
        const float before = enemy->findRadius();
        step();
        // Holds on the turning ticks too, so the radius is never clamped to its limits. It may
        // overshoot by less than one step, which is why the bounds below are 4.33 and -0.33.
        EXPECT_NEAR(std::abs(enemy->findRadius() - before), stepLength, 1e-4f);
        lowest = std::min(lowest, enemy->findRadius());
        highest = std::max(highest, enemy->findRadius());
    }
    EXPECT_GE(highest, 4.0f);
    EXPECT_LT(highest, 4.0f + stepLength) << "it turns at the first step past the largest radius";
    EXPECT_LE(lowest, 0.0f);
    EXPECT_GT(lowest, -stepLength);

    // Seeing the player (north of the monster), or with points off, it holds.
    for (int seeing = 1; seeing >= 0; --seeing) {
        load();
        placeMonster({-8, 0, -4});
        if (seeing) placePlayer({-8, 1, 2});
        else enemy->m_useEnemyInteractPoints = false;
        // One tick lets the new situation take effect before the radius is sampled. A swing still
        // running would change it by a third of a unit on each following tick.
        step();
        const float held = enemy->findRadius();
        step(10);
        if (seeing) {
            // Without this the hold could pass for the wrong reason, with the player never in
            // view.
            ASSERT_TRUE(enemy->seePlayer);
        }
        EXPECT_EQ(enemy->findRadius(), held) << (seeing ? "seeing the player" : "points off");
    }
}

TEST_F(EnemyInteractTest, ThePictureFrameTemplateSwingsAtTheMiddleAndHangsCrookedAtTheEnd) {
    EnemyInteractPoint& frame = point("Frame");
    ClipAnimator& swing = *scene->findByPath("Frame/Frame")->getComponent<ClipAnimator>();
    // Walking past, a metre and a half from the wall.
    placeMonster({10.3f, 0, 0});
    ASSERT_TRUE(runUntil([&] { return enemy->m_interactPoint.get() == &frame; }, 2)) << "the sweep meets the frame";
    ASSERT_TRUE(runUntil([&] { return acting(); }, 10));
    const double began = runtime->time().time;
    EXPECT_EQ(enemy->animator->getInt("ActionId"), 1) << "Look";
    // A forward x above 0.99 means within about 8 degrees of the +x direction.
    EXPECT_GT(enemy->transform().forward().x, 0.99f) << "facing the wall";
    ASSERT_TRUE(runUntil([&] { return swing.isPlaying("FrameSwing"); }, 3));
    EXPECT_NEAR(runtime->time().time - began, 1.5, 1.5 * kFrame);
    ASSERT_TRUE(runUntil([&] { return !acting(); }, 3));
    EXPECT_NEAR(runtime->time().time - began, 3.5, 1.5 * kFrame);
    EXPECT_TRUE(swing.isPlaying("FrameCrooked"));
    EXPECT_TRUE(frame.m_used) << "m_usingOnceTime keeps it used";
}

TEST_F(EnemyInteractTest, EnemyCallCallsOnlyTheMonstersThatWereShownWhenItLoaded) {
    SceneObject& crate = *scene->findByPath("NoisyCrate");
    EnemyCall& call = *crate.getComponent<EnemyCall>();
    Enemy& hidden = *scene->findByPath("Monster2")->getComponent<Enemy>();
    // The list is fixed by who was active when the call loaded. Showing Monster2 afterwards, as
    // below, does not add it.
    ASSERT_EQ(call.monsters().size(), 1u) << "Monster2 was hidden at load";

    hidden.sceneObject().setActive(true);
    call.CallEnemy();
    EXPECT_TRUE(enemy->searchPlayer);
    EXPECT_EQ(enemy->lastSeenPoint(), crate.transform().position());
    EXPECT_FALSE(hidden.searchPlayer) << "shown after the call loaded: never added";

    // A call that loads while every monster is hidden calls nobody.
    load();
    // The order matters: the monster is hidden before the component is added, and shown again only
    // once the list has been checked to be empty.
    enemy->sceneObject().setActive(false);
    SceneObject& late = scene->createObject("LateCall");
    // A place away from the origin, so that a call that did reach the monster would show in
    // lastSeenPoint(), which reads zero when nothing was seen.
    late.transform().setPosition({5, 0.3f, -6});
    EnemyCall& lateCall = *late.addComponent<EnemyCall>();
    EXPECT_TRUE(lateCall.monsters().empty());
    enemy->sceneObject().setActive(true);
    lateCall.CallEnemy();
    EXPECT_FALSE(enemy->searchPlayer);
    EXPECT_EQ(enemy->lastSeenPoint(), Vec3(0.0f));
}

}  // namespace
}  // namespace gloam::test
