// Dragging an inventory icon onto the world: the icon follows the finger or the mouse
// outside its slot, the drop uses the item on what lies under it, and the icon always
// comes back under its slot.

#include "InteractTestSupport.h"

#include "interaction/ItemDrag.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace gloam::test {
namespace {

struct DragLevel : InteractLevel {
    DragLevel() {
        if (!ready()) return;
        game->inventory->AddItem(1, 1);
        frames(1);
        slot = game->inventory->m_slots.front();
        icon = &slot->m_icon->transform();
        iconObject = &slot->m_icon->sceneObject();
    }
    // A drag by finger 0 (touch mode) or by the freed mouse pointer (desktop mode) from the
    // icon to `to`, in a few moves, released there.
    void drag(Vec2 to, bool byTouch) {
        if (byTouch) input().useMode(InputMode::Touch);
        else freePointer();
        const Vec2 from = kSlotIconPoint;
        if (byTouch) input().touchDown(0, from);
        else {
            input().setMousePosition(from);
            input().setMouseButton(0, true);
        }
        frames(1);
        for (int i = 1; i <= 4; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 4.0f);
            if (byTouch) input().touchMove(0, p);
            else input().setMousePosition(p);
            frames(1);
            if (i == 2) {
                midwayParent = icon->parent();
                midwayPosition = icon->position();
                midwayPoint = p;
            }
        }
        if (byTouch) input().touchUp(0, to);
        else input().setMouseButton(0, false);
        frames(1);
    }
    bool iconHome() const { return slot && icon->parent() == &slot->transform() && icon->localPosition() == Vec3(0.0f); }
    // A used-up slot is destroyed with everything under it: the icon too, once it is back.
    bool slotAndIconGone() const { return !slot && !iconObject; }

    Ref<Slot> slot;
    Transform* icon = nullptr;  // read only while iconObject lives
    Ref<SceneObject> iconObject;
    Transform* midwayParent = nullptr;
    Vec3 midwayPosition{0.0f};
    Vec2 midwayPoint{0.0f};
};

TEST(ItemDrag, TheIconFollowsOutsideItsSlotAndAlwaysComesBack) {
    struct Case {
        const char* name;
        const char* onto;  // an object's screen point, or "" for the sky
        bool byTouch;
        bool keyUsed;
    };
    const Case cases[] = {
        {"dropped on nothing, by touch", "", true, false},
        {"dropped on nothing, with the mouse", "", false, false},
        {"dropped on an untagged object", "Things/Screen", true, false},
        {"dropped on the locked door, by touch", "Door/Leaf", true, true},
        {"dropped on the locked door, with the mouse", "Door/Leaf", false, true},
    };
    for (const Case& c : cases) {
        DragLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        ASSERT_TRUE(level.slot->m_icon->getComponent<UIRect>()->contains(kSlotIconPoint)) << "the slot is where the test presses";
        const Vec2 to = *c.onto ? level.screenPoint(c.onto) : Vec2(60, 560);
        level.drag(to, c.byTouch);

        EXPECT_EQ(level.midwayParent, &level.object("UI/Controls").transform()) << c.name << ": out of its slot while dragged";
        EXPECT_EQ(level.midwayPosition, Vec3(level.midwayPoint, 0.0f)) << c.name << ": under the pointer";
        if (c.keyUsed) EXPECT_TRUE(level.slotAndIconGone()) << c.name;
        else EXPECT_TRUE(level.iconHome()) << c.name;
        EXPECT_EQ(level.tip(), c.keyUsed ? "Used a Key" : "(hidden)") << c.name;
        EXPECT_EQ(level.held().empty(), c.keyUsed) << c.name;
        level.seconds(1.1f);
        EXPECT_EQ(level.door().m_locked, !c.keyUsed) << c.name;
    }
}

TEST(ItemDrag, TheIconComesBackEvenWhenTheDropStopsAtAMissingReference) {
    DragLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->inventory = nullptr;
    level.drag(level.screenPoint("Door/Leaf"), true);
    EXPECT_TRUE(level.iconHome());
    EXPECT_GE(FixtureLevel::logLines("inventory"), 1) << "the missing reference is logged";
    level.seconds(1.1f);
    EXPECT_TRUE(level.door().m_locked) << "the drop stopped before the door";
}

}  // namespace
}  // namespace gloam::test
