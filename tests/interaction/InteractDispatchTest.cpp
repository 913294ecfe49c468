// What a tap or a drop does to each kind of object the ray hits, and which taps reach it.

#include "InteractTestSupport.h"

#include "interaction/Door.h"
#include "interaction/InteractObject.h"
#include "interaction/PicturePaper.h"

namespace gloam::test {
namespace {

using Held = std::vector<std::pair<int, int>>;
// Stands in the `dragID` column for a row that taps instead of dropping; the two ids below it are
// items the runner puts in the inventory.
constexpr int kTap = -1;
constexpr int kKey = 1;
constexpr int kFuse = 2;

// Each row plays one tap or drop in a new level and compares the tip, the pills gained and the
// items left. Tap rows run twice, by button and by touch; drop rows run once.
TEST(InteractDispatch, TapsAndDropsOnEveryKindOfTarget) {
    struct Case {
        const char* name;
        std::function<void(InteractLevel&)> setup;
        const char* target;
        int dragID;
        const char* tip;
        int pills;  // what the objects' event lists added
        Held held;
        std::function<void(InteractLevel&)> check;
    };
    const auto lock = [](InteractLevel& l) -> InteractObject& { return l.component<InteractObject>("Things/Lock"); };
    const auto usedLock = [lock](InteractLevel& l) { lock(l).m_used = true; };
    // The wait comes before the look: a door that unlocks with a delay would still read as locked
    // right after the drop, and a wrong unlock would go unseen.
    const auto stillLocked = [](InteractLevel& l) {
        l.seconds(1.1f);
        EXPECT_TRUE(l.door().m_locked);
    };
    const auto unlocked = [](InteractLevel& l) {
        l.seconds(1.1f);
        EXPECT_FALSE(l.door().m_locked);
        EXPECT_TRUE(l.object("Door/Triggers").activeSelf());
    };
    // Pairs of item id and amount. A row that expects `both` says the action used up nothing.
    const Held both{{kKey, 1}, {kFuse, 1}};
    // An empty `{}` in the setup or check column is an empty `std::function`, which tests false
    // and is skipped by the runner.
    const Case cases[] = {
        {"a tap on an object needing nothing", {}, "Things/Switch", kTap, "(hidden)", 1, both, {}},
        {"any item dropped on an object needing nothing", {}, "Things/Switch", kKey, "(hidden)", 1, both, {}},
        {"a tap on an object needing an item", {}, "Things/Lock", kTap, "You need a Fuse", 0, both, {}},
        {"the wrong item dropped on it", {}, "Things/Lock", kKey, "You need a Fuse", 0, both, {}},
        {"the right item dropped on it: used, and used up", {}, "Things/Lock", kFuse, "Used a Fuse", 10, {{kKey, 1}},
         [lock](InteractLevel& l) { EXPECT_TRUE(lock(l).m_used); }},
        {"a tap on a used one-time object shows nothing", usedLock, "Things/Lock", kTap, "(hidden)", 0, both, {}},
        {"the wrong item on a used one-time object shows nothing", usedLock, "Things/Lock", kKey, "(hidden)", 0, both, {}},
        {"the right item on a used one-time object does nothing but is used up", usedLock, "Things/Lock", kFuse,
         "Used a Fuse", 0, {{kKey, 1}}, {}},
        {"a tap on a locked door asks for its key", {}, "Door/Leaf", kTap, "You need a Key", 0, both, stillLocked},
        {"another item on a locked door asks for its key", {}, "Door/Leaf", kFuse, "You need a Key", 0, both, stillLocked},
        {"its key on a locked door unlocks it", {}, "Door/Leaf", kKey, "Used a Key", 0, {{kFuse, 1}}, unlocked},
        {"a locked door whose key is -1 opens on a tap", [](InteractLevel& l) { l.door().m_keyId = -1; }, "Door/Leaf",
         kTap, "(hidden)", 0, both, unlocked},
        {"a jammed door reports so whatever is dropped, even its key", [](InteractLevel& l) { l.door().m_jamned = true; },
         "Door/Leaf", kKey, "Door is jamned!", 0, both, stillLocked},
        {"a door without power says so",
         [](InteractLevel& l) {
             // The lock is taken off first, so the answer can't be the key prompt that a locked
             // door gives.
             l.door().m_locked = false;
             l.door().m_needPower = true;
         },
         "Door/Leaf", kTap, "No Power!", 0, both, {}},
        {"a free automatic door says nothing", [](InteractLevel& l) { l.door().m_locked = false; }, "Door/Leaf", kTap,
         "(hidden)", 0, both, {}},
        {"a tap on a hinged door swings it", {}, "Things/Cupboard", kTap, "(hidden)", 0, both,
         [](InteractLevel& l) { EXPECT_TRUE(l.component<Door>("Things/Cupboard").isOpen()); }},
        {"a tap on the security computer shows the cameras", {}, "Things/Computer", kTap, "(hidden)", 0, both,
         [](InteractLevel& l) {
             EXPECT_TRUE(l.object("SecurityCam/View").activeSelf());
             EXPECT_TRUE(l.player->locked);
         }},
        {"a tap on an item takes it", {}, "Things/Key", kTap, "(hidden)", 0, both,
         [](InteractLevel& l) {
             // The row still expects a single key in `held`, because the taken one reaches the
             // inventory only when its flight ends, and here the flight is still under way.
             EXPECT_TRUE(l.interact->takingItem());
             EXPECT_NE(l.scene->findByPath("Examine/Key"), nullptr) << "held under the examine point";
             EXPECT_EQ(l.pointSounds("synth/pickup"), 1);
         }},
        {"a tap on a picture picks it up", {}, "Things/Picture", kTap, "(hidden)", 0, both,
         [](InteractLevel& l) {
             EXPECT_TRUE(l.interact->readingPaper());
             EXPECT_EQ(l.object("Examine/Picture/Paper/Print").layer(), 12);
             EXPECT_EQ(l.pointSounds("synth/pickup"), 1);
         }},
        {"an untagged object in front hides a tagged one behind it", {}, "Things/Hidden", kTap, "(hidden)", 0, both,
         [](InteractLevel& l) {
             // The row's 0 pills were compared before this check runs, with the screen still in
             // front. The same tap is then repeated without it, and the count goes from 0 to 100.
             l.object("Things/Screen").setActive(false);
             l.frames(1);
             l.buttonTap("Things/Hidden");
             EXPECT_EQ(l.game->m_eyesCount, 100) << "with the screen gone the ray reaches it";
         }},
    };
    for (const Case& c : cases) {
        for (const bool byTouch : {false, true}) {
            // A drop goes through `drop` whichever way taps are made, so a second pass would only
            // repeat the first.
            if (byTouch && c.dragID != kTap) continue;
            // Built anew for each run, so a used lock or an opened door can't leak into the next
            // row. The `ASSERT` below leaves the whole test, not just this row.
            InteractLevel level;
            ASSERT_TRUE(level.ready()) << level.problems;
            level.game->inventory->AddItem(kKey, 1);
            level.game->inventory->AddItem(kFuse, 1);
            if (c.setup) c.setup(level);
            // Read after the setup, so only the action itself is measured. For the fuse on the
            // lock the count rises by 10, and `held` shrinks from `both` to the key alone.
            const int pillsBefore = level.game->m_eyesCount;
            const std::string how = std::string(c.name) + (byTouch ? " (touch)" : c.dragID == kTap ? " (button)" : "");
            if (c.dragID != kTap) level.drop(c.dragID, c.target);
            else if (byTouch) level.touchTap(c.target);
            else level.buttonTap(c.target);
            EXPECT_EQ(level.tip(), c.tip) << how;
            EXPECT_EQ(level.game->m_eyesCount - pillsBefore, c.pills) << how;
            EXPECT_EQ(level.held(), c.held) << how;
            // Comes last because a check may let time pass or tap again. In the hidden object's
            // row that would turn the expected 0 pills into 100.
            if (c.check) c.check(level);
        }
    }
}

TEST(InteractDispatch, ADropOnNothingDoesNothing) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->inventory->AddItem(kKey, 1);
    level.freePointer();
    level.input().setMousePosition({60, 560});  // the sky above the floor, left of everything
    // Called directly, since `drop` aims at a named object and there is none here.
    level.interact->DropItemCheck(kKey);
    level.frames(1);
    level.drop(kKey, "Things/Screen");  // untagged
    level.drop(kKey, "WallEast");       // untagged too, and behind the door's wall
    EXPECT_EQ(level.tip(), "(hidden)");
    // Covers all three drops at once. A drop that reached the door would have used up the key,
    // which shows here without waiting for the door to unlock.
    EXPECT_EQ(level.held(), (Held{{kKey, 1}}));
    EXPECT_TRUE(level.door().m_locked);
}

TEST(InteractTouches, EveryTouchThatBeganAwayFromTheInterfaceCastsItsRay) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    Door& cupboard = level.component<Door>("Things/Cupboard");
    const Vec2 sw = level.screenPoint("Things/Switch"), cb = level.screenPoint("Things/Cupboard");

    // Two fingers down in one frame: two rays, each used.
    level.input().useMode(InputMode::Touch);
    // Both touches are set before the single frame runs, so they begin together. Handling just one
    // of them would leave either the count at 0 or the cupboard shut.
    level.input().touchDown(0, sw);
    level.input().touchDown(1, cb);
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesCount, 1);
    EXPECT_TRUE(cupboard.isOpen());
    // Held on: no new taps.
    level.frames(30);
    EXPECT_EQ(level.game->m_eyesCount, 1);
    level.input().touchUp(0, sw);
    level.input().touchUp(1, cb);
    level.frames(1);

    // Over the interface: no ray.
    level.object("UI/Veil").setActive(true);
    level.touchTap("Things/Switch");
    EXPECT_EQ(level.game->m_eyesCount, 1);
    // Hidden again so that the next tap can fail only because the player is locked.
    level.object("UI/Veil").setActive(false);

    // A locked player taps nothing; the button does nothing while touch input is on.
    level.player->locked = true;
    level.touchTap("Things/Switch");
    EXPECT_EQ(level.game->m_eyesCount, 1);
    // Unlocked, and with the pointer on the switch, the button has only the touch mode left to
    // stop it.
    level.player->locked = false;
    level.input().setMousePosition(sw);
    level.input().tapButton("Interact");
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesCount, 1);
    // Shows that the switch still answers, so the unchanged counts above came from blocked taps
    // and not from a dead target.
    level.touchTap("Things/Switch");
    EXPECT_EQ(level.game->m_eyesCount, 2);
}

TEST(InteractButton, ACapturedPointerAimsWithTheCrosshairAndTheInterfaceBlocksTheFreedOne) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.input().useMode(InputMode::Desktop);
    level.frames(1);
    ASSERT_TRUE(level.input().cursorLocked()) << "the game captures the pointer in play";
    const Vec2 sw = level.screenPoint("Things/Switch");
    // The pointer and the screen's centre now lie on different objects, so the result tells which
    // one aimed: the door gives a tip, the switch a pill.
    level.input().setMousePosition(sw);

    level.input().tapButton("Interact");
    level.frames(1);
    EXPECT_EQ(level.tip(), "You need a Key") << "the screen's centre looks at the locked door";
    EXPECT_EQ(level.game->m_eyesCount, 0);

    level.freePointer();
    ASSERT_FALSE(level.input().cursorLocked());
    // The mouse position set earlier still stands, so the same press now lands on the switch.
    level.input().tapButton("Interact");
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesCount, 1) << "a free pointer points itself";

    level.object("UI/Veil").setActive(true);
    level.input().tapButton("Interact");
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesCount, 1) << "over the interface";
    // The veil goes away without a new press. A press kept from the blocked frame would now reach
    // the switch and make the count 2.
    level.object("UI/Veil").setActive(false);
    level.frames(1);
    EXPECT_EQ(level.game->m_eyesCount, 1) << "only the frame the button went down";
}

}  // namespace
}  // namespace gloam::test
