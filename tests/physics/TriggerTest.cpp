/*
 * Checks which trigger reports a volume and its visitor hear, and when. A shared fixture places a
 * trigger volume and a mover apart from each other, each with a ReportLog, and the tests move,
 * resize, disable or destroy one of them and compare the whole log. Enter and stay arrive during
 * physics steps, as does the exit of a collider that moved away, while a collider leaving the
 * world brings its exit at once. Logs build up over a test, so each expected list includes what
 * came before.
 */
#include "PhysicsTestSupport.h"

namespace gloam::test {
namespace {

using Lines = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
protected:
    // The volume spans x -1 to 1, y 0 to 2 and z 4 to 6, and the player starts at z 0, well
    // outside. A test brings the player in by moving it to z 5. The helper tags the mover
    // "Player", which is the name the volume's log shows.
    void SetUp() override {
        PhysicsTest::SetUp();
        BoxCollider& v = box("Volume", {0, 1, 5}, {2, 2, 2}, layers::Trigger, true);
        v.sceneObject().setTag("Door");
        volume = &v;
        volumeLog = v.sceneObject().addComponent<ReportLog>();
        player = &mover("Player", {0, 1, 0});
        playerLog = player->sceneObject().addComponent<ReportLog>();
    }
    void moveTo(Collider& c, Vec3 p) { c.transform().setPosition(p); }

public:
    // Public because the case tables reach these through a TriggerTest& from code that belongs to
    // a class derived from it, where protected members would not compile.
    BoxCollider* volume = nullptr;
    CharacterMover* player = nullptr;
    ReportLog* volumeLog = nullptr;
    ReportLog* playerLog = nullptr;
};

TEST_F(TriggerTest, EnterStayEveryStepAndLeaveReachBothObjectsWithTheOtherTag) {
    frames(2);
    EXPECT_TRUE(volumeLog->lines.empty());
    moveTo(*player, {0, 1, 5});
    frames(3);
    moveTo(*player, {0, 1, 9});
    frames(2);
    // Three steps inside give one enter and two stays, and the two steps outside give a single
    // exit.
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player", "stay Player", "stay Player", "exit Player"}));
    EXPECT_EQ(playerLog->lines, (Lines{"enter Door", "stay Door", "stay Door", "exit Door"}));
}

TEST_F(TriggerTest, StayIsReportedForEveryPhysicsStepOfALongFrame) {
    moveTo(*player, {0, 1, 5});
    // The extra half step keeps the count at five despite rounding. The first step reports the
    // enter and the other four a stay each.
    frames(1, 5.5f * kFrame);  // five fixed steps in one frame
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player", "stay Player", "stay Player", "stay Player", "stay Player"}));
}

TEST_F(TriggerTest, AColliderThatStartsInsideEntersAtTheFirstStepAndAnInactiveVolumeReportsNothing) {
    volume->sceneObject().setActive(false);
    moveTo(*player, {0, 1, 5});
    frames(3);
    EXPECT_TRUE(volumeLog->lines.empty());
    EXPECT_TRUE(playerLog->lines.empty());
    volume->sceneObject().setActive(true);
    EXPECT_TRUE(volumeLog->lines.empty()) << "nothing before the next step";
    frames(1);
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player"}));
    EXPECT_EQ(playerLog->lines, (Lines{"enter Door"}));
}

// The capsule's axis is 0.4 from the volume's edge on both x and z, so 0.4 x 1.414 = 0.57 away
// diagonally. The case tells boxes from shapes for a radius between those two values.
TEST_F(TriggerTest, OverlappingBoundingBoxesAreNotAnEnter) {
    // The capsule's box reaches into the volume's corner; the shapes stay apart.
    moveTo(*player, {1.4f, 1, 3.6f});
    frames(2);
    EXPECT_TRUE(volumeLog->lines.empty());
}

TEST_F(TriggerTest, TwoVolumesNeverReportEachOther) {
    // Lies wholly inside the fixture's volume, so the silence comes from both being triggers and
    // not from a gap.
    BoxCollider& other = box("Other", {0, 1, 5}, {1, 1, 1}, 0, true);
    ReportLog* otherLog = other.sceneObject().addComponent<ReportLog>();
    frames(2);
    EXPECT_TRUE(volumeLog->lines.empty());
    EXPECT_TRUE(otherLog->lines.empty());
}

// A collider leaving the world inside a volume: leave at that moment, to whichever of the
// two objects is still active.
TEST_F(TriggerTest, LeavingTheWorldInsideAVolumeReportsALeaveAtOnce) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table capture nothing and get the
        // fixture as an argument.
        void (*leave)(TriggerTest&);
        Lines volumeHears;
        Lines playerHears;
    };
    // A deactivated object hears no exit, so its log ends at the enter. Disabling just the
    // collider leaves its object active, and then both sides hear the exit.
    const Case cases[] = {
        {"player deactivated", [](TriggerTest& t) { t.player->sceneObject().setActive(false); },
         {"enter Player", "exit Player"}, {"enter Door"}},
        {"player's collider disabled", [](TriggerTest& t) { t.player->setEnabled(false); },
         {"enter Player", "exit Player"}, {"enter Door", "exit Door"}},
        {"volume deactivated", [](TriggerTest& t) { t.volume->sceneObject().setActive(false); },
         {"enter Player"}, {"enter Door", "exit Door"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        moveTo(*player, {0, 1, 5});
        frames(1);
        // No step runs between this and the two checks below, so the exit must come from the call
        // itself.
        c.leave(*this);
        EXPECT_EQ(volumeLog->lines, c.volumeHears) << c.name;
        EXPECT_EQ(playerLog->lines, c.playerHears) << c.name;
        frames(2);
        EXPECT_EQ(volumeLog->lines, c.volumeHears) << c.name << ": nothing more while out";
    }
}

TEST_F(TriggerTest, BackInTheWorldInsideAVolumeIsANewEnter) {
    moveTo(*player, {0, 1, 5});
    frames(1);
    player->sceneObject().setActive(false);
    frames(1);
    player->sceneObject().setActive(true);
    frames(1);
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player", "exit Player", "enter Player"}));
}

TEST_F(TriggerTest, DestroyingAnObjectInsideAVolumeReportsItsLeave) {
    moveTo(*player, {0, 1, 5});
    frames(1);
    // The coming frame still runs its physics step with the player inside, which explains the stay
    // before the exit.
    scene->destroy(player->sceneObject());
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player"})) << "a destroy takes effect at the end of the frame";
    frames(1);
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player", "stay Player", "exit Player"}));
    EXPECT_EQ(world->colliderCount(), 1u);
}

TEST_F(TriggerTest, AReportThatDeactivatesTheOtherObjectBringsItsLeaveAtOnce) {
    volume->sceneObject().addComponent<HideOnEnter>();
    moveTo(*player, {0, 1, 5});
    frames(1);
    // The exit is sent from within the enter, while that enter is still being handed out, so the
    // volume's log already holds both lines after one step.
    EXPECT_EQ(volumeLog->lines, (Lines{"enter Player", "exit Player"}));
    EXPECT_TRUE(playerLog->lines.empty()) << "the player was hidden before its side of the enter";
    frames(2);
    EXPECT_EQ(volumeLog->lines.size(), 2u);
}

// A volume that stays where it is keeps the colliders that never moved near it from step
// to step; each way such a collider, or the volume, can change must still be heard.
TEST_F(TriggerTest, StillCollidersThatArriveChangeOrMoveForTheFirstTimeAreHeard) {
    struct Case {
        const char* name;
        Vec3 start;  // the crate's centre; the volume spans z 4..6
        Vec3 size;
        void (*change)(TriggerTest&, BoxCollider& crate);
        Lines before;
        Lines after;
    };
    // Along z, growing the crate at 8 to length 6 makes it span 5 to 11, which meets the volume.
    // Shrinking the one at 7 from length 4 to 1 changes 5 to 9 into 6.5 to 7.5, which clears it. A
    // center of -3 puts the shape of the crate at 8 on 5.
    const Case cases[] = {
        {"grown into the volume", {0, 1, 8}, {1, 1, 1}, [](TriggerTest&, BoxCollider& c) { c.size = {1, 1, 6}; },
         {}, {"enter Crate", "stay Crate"}},
        {"shrunk out of it", {0, 1, 7}, {1, 1, 4}, [](TriggerTest&, BoxCollider& c) { c.size = {1, 1, 1}; },
         {"enter Crate", "stay Crate"}, {"enter Crate", "stay Crate", "exit Crate"}},
        {"its center moved into the volume", {0, 1, 8}, {1, 1, 1},
         [](TriggerTest&, BoxCollider& c) { c.center = {0, 0, -3}; }, {}, {"enter Crate", "stay Crate"}},
        {"moved in for the first time", {0, 1, 9}, {1, 1, 1},
         [](TriggerTest& t, BoxCollider& c) { c.transform().setPosition({0, 1, 5}); }, {}, {"enter Crate", "stay Crate"}},
        {"the volume moved onto it", {0, 1, 20}, {1, 1, 1},
         [](TriggerTest& t, BoxCollider&) { t.volume->transform().setPosition({0, 1, 20}); }, {}, {"enter Crate", "stay Crate"}},
        {"the volume turned solid", {0, 1, 5}, {1, 1, 1},
         [](TriggerTest& t, BoxCollider&) { t.volume->isTrigger = false; }, {"enter Crate", "stay Crate"},
         {"enter Crate", "stay Crate", "exit Crate"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        frames(2);
        // Entering the world after the volume has settled.
        BoxCollider& crate = box("Crate", c.start, c.size);
        crate.sceneObject().setTag("Crate");
        frames(2);
        EXPECT_EQ(volumeLog->lines, c.before) << c.name;
        c.change(*this, crate);
        // Two steps show a new overlap as enter plus stay, and an ended one as a single exit.
        frames(2);
        EXPECT_EQ(volumeLog->lines, c.after) << c.name;
    }
}

TEST_F(TriggerTest, UnloadingTheSceneReportsNothing) {
    moveTo(*player, {0, 1, 5});
    frames(1);
    // Reads the shared list because the logs go away with their scene. Clearing it here removes
    // the enter lines, so anything found afterwards was sent by the unload.
    allReports().clear();
    runtime.scenes().loadEmpty("next");
    EXPECT_TRUE(allReports().empty());
}

}  // namespace
}  // namespace gloam::test
