// Automatic doors (sides, states, locks, power), hinged doors, interact objects and the
// key counter on the doors' test level.

#include "InteractionTestSupport.h"

#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "interaction/DoorTrigger.h"
#include "interaction/InteractCallEvent.h"
#include "interaction/InteractObject.h"
#include "interaction/SumarLlave.h"
#include "interaction/VerifyKey.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavGate.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/ui/TextLabel.h"

namespace gloam::test {
namespace {

// The level with extra flags on the automatic door ("m_locked: true", ...).
std::function<void(std::string&)> doorFlags(const std::vector<std::string>& flags) {
    // The flags are captured by copy, so the edit can run after the caller's vector is gone.
    return [flags](std::string& text) {
        std::string extra;
        for (const std::string& f : flags) extra += "              " + f + "\n";
        // The door's m_keyId line is the anchor, and each flag goes below it at the same
        // indentation, which in YAML is what makes it a field of the same component. {"m_locked:
        // true"} adds one line; an empty list leaves the text as it was.
        replaceOnce(text, "              m_keyId: 3\n", "              m_keyId: 3\n" + extra);
    };
}

// The doors' level with the parts of its automatic door at hand. The pointers stay null when the
// level fails to load, so a test has to assert `loaded` before it uses them.
struct DoorLevel : FixtureLevel {
    explicit DoorLevel(const std::vector<std::string>& flags = {}) : FixtureLevel("DoorTestLevel", doorFlags(flags)) {
        if (!loaded) return;
        // The door component sits on the leaf, while its clips and its navigation gate are on the
        // parent.
        door = &component<AutomaticDoor>("Door/Leaf");
        clips = &component<ClipAnimator>("Door");
        gate = &component<NavGate>("Door");
        frames(1);
    }
    // Whether the two sides notice actors. They have to be on for the door to open, but that is
    // not enough: a locked door that is given power has them on and stays shut.
    bool triggersOn() const { return object("Door/Triggers").activeSelf(); }
    // The clip that started within the last few frames, or "".
    std::string clipJustStarted() const {
        // The tests look two frames after a move, when a clip just started is still under 0.1 s;
        // one left from an earlier step is past it or over.
        for (const char* name : {"OpenA", "CloseA", "OpenB", "CloseB"})
            if (clips->isPlaying(name) && clips->time(name) < 0.1) return name;
        return "";
    }

    AutomaticDoor* door = nullptr;
    ClipAnimator* clips = nullptr;
    NavGate* gate = nullptr;
};

// The doorway lies across z = 0, with side A at negative z and side B at positive z. kAway is on
// A's side but outside its volume.
constexpr Vec3 kAway{0, 0.9f, -6};
constexpr Vec3 kInA{0, 0.9f, -1.3f};
constexpr Vec3 kInB{0, 0.9f, 1.3f};

TEST(AutomaticDoorTest, SidesOpenAndCloseTheDoorAsActorsComeAndGo) {
    // The values index `actors` below, so both have to keep the same order.
    enum Who { Player, Monster, Crate };
    struct Step {
        Who who;
        Vec3 to;
        int state;         // the door's state after the step
        const char* clip;  // the clip the step started, "" for none
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // State 0 is shut, 1 opened from side A, 2 opened from side B. In the first case the monster's
    // arrival in B leaves state 1 alone, so the door later closes with A's clip. In the third a
    // side remembers that it is occupied, not by how many: the player leaves, the state drops to 0
    // with the monster still inside, and the monster has to go out and come in again to reach 1.
    const Case cases[] = {
        {"side A, then side B while open: the A closing clip once both are empty",
         {{Player, kInA, 1, "OpenA"}, {Monster, kInB, 1, ""}, {Player, kAway, 1, ""}, {Monster, kAway, 0, "CloseA"}}},
        {"a monster opens from side B as the player does",
         {{Monster, kInB, 2, "OpenB"}, {Monster, kAway, 0, "CloseB"}}},
        {"two in one side: the first to leave clears the side and the door closes on the second",
         {{Player, kInA, 1, "OpenA"}, {Monster, kInA, 1, ""}, {Player, kAway, 0, "CloseA"}, {Monster, kAway, 0, ""},
          {Monster, kInA, 1, "OpenA"}}},
        {"a collider without an actor's tag opens nothing", {{Crate, kInA, 0, ""}, {Crate, kAway, 0, ""}}},
    };
    for (const Case& c : cases) {
        // A new level for each case, since a side's occupied mark and the door's state carry over
        // from step to step.
        DoorLevel level;
        ASSERT_TRUE(level.loaded) << level.problems;
        // All start outside the sides and 2 units apart, so that no actor pushes or covers
        // another.
        SceneObject* actors[] = {&level.actor("P", "Player", kAway + Vec3(-2, 0, 0)),
                                 &level.actor("M", "Enemy", kAway + Vec3(2, 0, 0)), &level.actor("C", "Untagged", kAway)};
        level.frames(2);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            actors[s.who]->transform().setPosition(s.to);
            // The move is a jump, and the enter or leave is noticed as frames run, so the state is
            // read after two of them.
            level.frames(2);
            EXPECT_EQ(level.door->state(), s.state) << c.name << ", step " << i;
            EXPECT_EQ(level.clipJustStarted(), s.clip) << c.name << ", step " << i;
            level.seconds(0.7f);  // every clip is over before the next step
        }
    }
}

TEST(AutomaticDoorTest, OpeningAndClosingSoundAtTheDoor) {
    DoorLevel level;
    ASSERT_TRUE(level.loaded) << level.problems;
    SceneObject& player = level.actor("P", "Player", kAway);
    level.frames(2);
    player.transform().setPosition(kInA);
    level.frames(2);
    EXPECT_EQ(level.pointSounds("synth/door_open"), 1);
    // Lets the opening finish, so that the closing starts from a door standing open.
    level.seconds(2);
    player.transform().setPosition(kAway);
    level.frames(2);
    EXPECT_EQ(level.pointSounds("synth/door_close"), 1);
}

TEST(AutomaticDoorTest, LocksJamsAndPowerDecideWhetherActorsOpenTheDoor) {
    enum Call { None, Unlock, SetPower, UnlockTwice };
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        Call call;
        // The sides are looked at at three moments, which tells a change made soon after the call
        // from one that waits a second.
        bool triggersAtLoad, triggersAfterHalfASecond, triggersAfterASecond;
        bool opensForAnActor;
        bool lockedAfter, jamnedAfter, needPowerAfter;
    };
    // The rows keep the three flags apart. Unlock clears the lock and the jam after its wait but
    // leaves m_needPower set; SetPower clears m_needPower alone and has the sides on by half a
    // second. What is left does not weigh the same: a door still jammed or without power lets
    // actors through once its sides are on, while the lock holds even then.
    const Case cases[] = {
        {"free", {}, None, true, true, true, true, false, false, false},
        {"locked stays shut", {"m_locked: true"}, None, false, false, false, false, true, false, false},
        {"jammed stays shut", {"m_jamned: true"}, None, false, false, false, false, false, true, false},
        {"no power stays shut", {"m_needPower: true"}, None, false, false, false, false, false, false, true},
        {"Unlock opens a locked door after a second", {"m_locked: true"}, Unlock, false, false, true, true, false, false, false},
        {"Unlock twice ends in the same state", {"m_locked: true"}, UnlockTwice, false, false, true, true, false, false, false},
        {"Unlock also unjams", {"m_locked: true", "m_jamned: true"}, Unlock, false, false, true, true, false, false, false},
        {"Unlock on a door needing power lets actors through, power still off",
         {"m_needPower: true"}, Unlock, false, false, true, true, false, false, true},
        {"SetPower on a jammed door lets actors through, still jammed",
         {"m_jamned: true"}, SetPower, false, true, true, true, false, true, false},
        {"SetPower on a locked door switches the sides on; the lock still holds",
         {"m_locked: true", "m_needPower: true"}, SetPower, false, true, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        DoorLevel level(c.flags);
        ASSERT_TRUE(level.loaded) << level.problems;
        EXPECT_EQ(level.triggersOn(), c.triggersAtLoad) << c.name;
        // Before any call the gate blocks in the rows whose sides start off; the free door's gate
        // is open.
        EXPECT_EQ(level.gate->blocking(), !c.triggersAtLoad || (c.lockedAfter && c.call == None)) << c.name;
        if (c.call == Unlock || c.call == UnlockTwice) level.door->Unlock();
        // The second call comes in the same frame, while the first is still waiting.
        if (c.call == UnlockTwice) level.door->Unlock();
        if (c.call == SetPower) level.door->SetPower();
        level.frames(1);
        // The unlock sound belongs to the call, not to the end of the wait: it is there a frame
        // later, once for each call, and SetPower does not make it.
        EXPECT_EQ(level.pointSounds("synth/door_unlock"), c.call == Unlock ? 1 : c.call == UnlockTwice ? 2 : 0) << c.name;
        level.seconds(0.5f);
        EXPECT_EQ(level.triggersOn(), c.triggersAfterHalfASecond) << c.name;
        // One frame, 0.5 s and 0.55 s come to a little over 1 s, just past Unlock's wait, while
        // the check above fell well before it.
        level.seconds(0.55f);
        EXPECT_EQ(level.triggersOn(), c.triggersAfterASecond) << c.name;
        EXPECT_EQ(level.door->m_locked, c.lockedAfter) << c.name;
        EXPECT_EQ(level.door->m_jamned, c.jamnedAfter) << c.name;
        EXPECT_EQ(level.door->m_needPower, c.needPowerAfter) << c.name;

        // Comes in after the waits and starts outside, so that its move into side A is a fresh
        // arrival.
        SceneObject& monster = level.actor("M", "Enemy", kAway);
        level.frames(2);
        monster.transform().setPosition(kInA);
        level.frames(2);
        EXPECT_EQ(level.door->state(), c.opensForAnActor ? 1 : 0) << c.name;
        // The gate follows whether an actor can open the door, not whether the sides are on: in
        // the last row the sides are on, the lock holds and the gate stays shut.
        EXPECT_EQ(level.gate->blocking(), !c.opensForAnActor) << c.name << ": the gate is shut while actors cannot open it";
    }
}

TEST(AutomaticDoorTest, UnlockWaitsOnGameTime) {
    DoorLevel level({"m_locked: true"});
    ASSERT_TRUE(level.loaded) << level.problems;
    level.runtime.setTimeScale(0);
    level.door->Unlock();
    // Three seconds of frames, three times the wait, with no game time passing in them.
    level.seconds(3);
    EXPECT_TRUE(level.door->m_locked) << "a paused game holds the wait";
    level.runtime.setTimeScale(1);
    // Just over one second of game time: the wait goes on from where the pause held it and ends.
    level.seconds(1.1f);
    EXPECT_FALSE(level.door->m_locked);
}

// A locked door keeps a monster's path and the player's body out of the doorway; unlocked,
// the monster walks through, opening the door on its way and closing it behind it.
TEST(AutomaticDoorTest, ALockedDoorKeepsAMonsterAndThePlayerOut) {
    DoorLevel level({"m_locked: true"});
    ASSERT_TRUE(level.loaded) << level.problems;
    SceneObject& monster = level.scene->createObject("Monster");
    monster.setTag("Enemy");
    monster.setLayer(layers::Enemy);
    monster.transform().setPosition({-1.5f, 0, -6});
    auto* body = monster.addComponent<CapsuleCollider>();
    body->radius = 0.35f;
    body->height = 2;
    // With a height of 2 and its centre at 1, the capsule stands on the object's origin, which is
    // at floor height.
    body->center = {0, 1, 0};
    NavAgent& agent = *monster.addComponent<NavAgent>();
    agent.speed = 2;
    SceneObject& player = level.scene->createObject("Player");
    player.setTag("Player");
    player.transform().setPosition({1.5f, 1, -4});
    auto* mover = player.addComponent<CharacterMover>();
    mover->height = 1.8f;
    mover->radius = 0.35f;
    level.frames(2);

    // The goal lies beyond the locked door and is still accepted; what counts is how far the
    // monster gets.
    ASSERT_TRUE(agent.setDestination({0, 0, 6}));
    // Both start below any z in the level and keep the largest value reached, so a body that
    // slipped through and came back would still be caught.
    float nearest = -100, playerNearest = -100;
    // Six seconds are plenty: at speed 2 the player covers the 3.5 units to the leaf in under two
    // and presses against it for the rest.
    for (int i = 0; i < 6 * 60; ++i) {
        mover->simpleMove({-0.5f, 0, 2});  // straight at the leaf, x from 1.5 to about 0.5
        level.frames(1);
        nearest = std::max(nearest, monster.transform().position().z);
        playerNearest = std::max(playerNearest, player.transform().position().z);
    }
    EXPECT_LT(nearest, -0.3f) << "the monster stays on its side";
    EXPECT_LT(playerNearest, -0.3f) << "the leaf stops the player";
    // The body's radius of 0.35 keeps its centre a little short of z = 0. This lower bound rules
    // out a player who was stopped earlier and so never tested the leaf.
    EXPECT_GT(playerNearest, -0.6f) << "the player did walk up to the leaf";
    EXPECT_EQ(level.door->state(), 0);

    level.door->Unlock();
    // Noted frame by frame, because the door closes again behind the monster and may be shut when
    // the loop ends.
    bool opened = false;
    // No new destination is given: the agent keeps the one it has and goes on when the gate opens.
    // Even from its starting place it needs about 7 s, one for the unlock and six for 12 units at
    // speed 2.
    for (int i = 0; i < 8 * 60; ++i) {
        level.frames(1);
        opened = opened || level.door->state() == 1;
    }
    EXPECT_TRUE(opened) << "the monster (and the player inside side A) opened it from side A";
    EXPECT_GT(monster.transform().position().z, 5.0f) << "and went through";
}

TEST(DoorTest, EveryTapSwingsTheDoorUnlessItsClipStillPlays) {
    FixtureLevel level("DoorTestLevel");
    ASSERT_TRUE(level.loaded) << level.problems;
    Door& door = level.component<Door>("Cupboard");
    ClipAnimator& clips = level.component<ClipAnimator>("Cupboard");
    level.frames(1);
    door.Interact();
    level.frames(1);
    // The state turns when the swing starts, not when it ends.
    EXPECT_TRUE(door.isOpen());
    EXPECT_TRUE(clips.isPlaying("SwingOpen"));
    EXPECT_EQ(level.pointSounds("synth/door_open"), 1);
    door.Interact();  // mid-swing: ignored
    level.frames(1);
    // The tap is dropped, not kept for later: the door is still open when the next tap comes a
    // second later, and that one shuts it.
    EXPECT_TRUE(door.isOpen());
    EXPECT_TRUE(clips.isPlaying("SwingOpen"));
    level.seconds(1);
    door.Interact();
    level.frames(1);
    EXPECT_FALSE(door.isOpen());
    EXPECT_TRUE(clips.isPlaying("SwingShut"));
    EXPECT_EQ(level.pointSounds("synth/door_close"), 1);
}

TEST(InteractObjectTest, AOneTimeObjectRunsItsEventListOnce) {
    // The door starts without power so that the second call of the switch's list leaves something
    // to see.
    FixtureLevel level("DoorTestLevel", doorFlags({"m_needPower: true"}));
    ASSERT_TRUE(level.loaded) << level.problems;
    InteractObject& sw = level.component<InteractObject>("Switch");
    AutomaticDoor& door = level.component<AutomaticDoor>("Door/Leaf");
    level.frames(1);
    sw.Interact();
    // No frame has run since Interact(), so the whole list runs inside the call.
    EXPECT_TRUE(sw.m_used);
    EXPECT_TRUE(level.object("Lamp").activeSelf());
    EXPECT_FALSE(door.m_needPower) << "the list's second call ran too";

    // Runs the list directly, past the object's used mark. The list flips the lamp, so this turns
    // it off again, and another run by the Interact() below would show as a lit lamp.
    level.component<InteractCallEvent>("Switch").InteractCall();
    EXPECT_FALSE(level.object("Lamp").activeSelf());
    sw.Interact();
    EXPECT_FALSE(level.object("Lamp").activeSelf()) << "used: the list does not run again";

    sw.m_useOneTime = false;
    // Still set from the first use, so it is cleared by hand along with the one-time flag.
    sw.m_used = false;
    sw.Interact();
    sw.Interact();
    EXPECT_FALSE(sw.m_used) << "an object for many uses is never used up";
}

TEST(KeyCounterTest, SumarCountsEachCallTwoSecondsLater) {
    FixtureLevel level("DoorTestLevel");
    ASSERT_TRUE(level.loaded) << level.problems;
    SumarLlave& counter = level.component<SumarLlave>("KeyCounter");
    TextLabel& label = level.component<TextLabel>("UI/Keys");
    level.frames(1);
    counter.Sumar();
    level.seconds(0.5f);
    // Two waits now run side by side. Counting from the first call, the label still reads 0 at 1.9
    // s, shows 1 at 2.1 s, and shows 2 at 2.6 s, when the second call's own two seconds, begun at
    // 0.5 s, are over.
    counter.Sumar();
    level.seconds(1.4f);
    EXPECT_EQ(label.text(), "0");
    level.seconds(0.2f);
    EXPECT_EQ(label.text(), "1");
    EXPECT_EQ(counter.m_conteo, 1);
    level.seconds(0.5f);
    EXPECT_EQ(label.text(), "2") << "the second call adds after its own wait";
}

TEST(KeyCounterTest, WalkingIntoTheVolumeSpendsAKeyOnTheDoorWhileTheLabelShowsOne) {
    FixtureLevel level("DoorTestLevel", doorFlags({"m_locked: true"}));
    ASSERT_TRUE(level.loaded) << level.problems;
    AutomaticDoor& door = level.component<AutomaticDoor>("Door/Leaf");
    TextLabel& label = level.component<TextLabel>("UI/Keys");
    SumarLlave& counter = level.component<SumarLlave>("KeyCounter");
    SoundEmitter& beep = level.component<SoundEmitter>("KeyBeep");
    VerifyKey& verify = level.component<VerifyKey>("KeyVolume");
    SceneObject& player = level.actor("P", "Player", {-5, 0.9f, -8});
    SceneObject& monster = level.actor("M", "Enemy", {-3, 0.9f, -8});
    const Vec3 inside{-5, 0.9f, -5};
    // Puts the actor in the volume and back out. Stepping out matters as much as stepping in:
    // without it the next visit would be no new arrival.
    auto walkIn = [&](SceneObject& who, Vec3 from) {
        who.transform().setPosition(inside);
        level.frames(2);
        who.transform().setPosition(from);
        level.frames(2);
    };
    level.frames(1);

    walkIn(player, {-5, 0.9f, -8});
    EXPECT_EQ(label.text(), "0");
    // The emitter is off in the level and is switched on when a key is spent, so `enabled` serves
    // here as the sign of it.
    EXPECT_FALSE(beep.enabled()) << "no key, nothing spent";

    counter.Sumar();
    counter.Sumar();
    // Both calls were made in the same frame and both count, once their two seconds are over.
    level.seconds(2.2f);
    ASSERT_EQ(label.text(), "2");
    // The label holds keys at this point, so an unchanged 2 is down to who walked in and not to an
    // empty count.
    walkIn(monster, {-3, 0.9f, -8});
    EXPECT_EQ(label.text(), "2") << "only the player spends keys";

    walkIn(player, {-5, 0.9f, -8});
    EXPECT_EQ(label.text(), "1");
    EXPECT_TRUE(beep.enabled());
    EXPECT_EQ(level.pointSounds("synth/door_unlock"), 1);
    // Spending the key starts the door's Unlock, whose one-second wait has to pass before the lock
    // is off.
    level.seconds(1.1f);
    EXPECT_FALSE(door.m_locked);

    walkIn(player, {-5, 0.9f, -8});
    EXPECT_EQ(label.text(), "0") << "another key goes on the door already unlocked";
    EXPECT_EQ(level.pointSounds("synth/door_unlock"), 1);
    // With nothing left the count stays at 0 and does not go below it.
    walkIn(player, {-5, 0.9f, -8});
    EXPECT_EQ(label.text(), "0");

    // The counter shows its own total: keys spent are not taken off it.
    counter.Sumar();
    // Three calls so far make the counter's total 3, and it writes that over the 0 on the label,
    // bringing back the two keys already spent.
    level.seconds(2.1f);
    EXPECT_EQ(label.text(), "3");
    // Called by hand with the player outside the volume, and the label keeps its 3.
    verify.Restar();
    EXPECT_EQ(label.text(), "3");
}

TEST(KeyCounterTest, ALabelThatIsNotAPositiveNumberSpendsNothing) {
    EXPECT_EQ(parseCount("7"), 7);
    EXPECT_EQ(parseCount(" 12 "), 12);
    EXPECT_EQ(parseCount("+3"), 3);
    // The whole text has to be a number, so "3 keys" gives 0 and not 3, and a number too large for
    // the result gives 0 instead of a wrapped or limited value.
    for (const char* text : {"", "two", "3 keys", "1.5", "-", "99999999999999999999"}) EXPECT_EQ(parseCount(text), 0) << text;

    FixtureLevel level("DoorTestLevel", doorFlags({"m_locked: true"}));
    ASSERT_TRUE(level.loaded) << level.problems;
    TextLabel& label = level.component<TextLabel>("UI/Keys");
    // One label has a digit in it but is no number; the other is a number but not a positive one.
    // Both have to stay exactly as they were.
    for (const char* text : {"keys: 2", "-1"}) {
        label.setText(text);
        // The player is created inside the volume, which counts as an arrival, and is removed
        // after the check so that the next label gets one of its own.
        SceneObject& player = level.actor(std::string("P") + text, "Player", {-5, 0.9f, -5});
        level.frames(2);
        EXPECT_EQ(label.text(), text);
        level.scene->destroy(player);
        level.frames(2);
    }
    EXPECT_FALSE(level.component<SoundEmitter>("KeyBeep").enabled());
    // Longer than Unlock's one-second wait, so an unlock started by mistake would have shown by
    // now.
    level.seconds(1.2f);
    EXPECT_TRUE(level.component<AutomaticDoor>("Door/Leaf").m_locked);
}

}  // namespace
}  // namespace gloam::test
