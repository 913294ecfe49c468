// The flights of a taken item and a read picture: their states in order, the snap at the
// examine point, the effect there and the count at the end, pauses and a locked player.

#include "InteractTestSupport.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/core/Interpolation.h"
#include "platform/ui/Sprite.h"

namespace gloam::test {
namespace {

// Runs frames until `done` holds (at most `limit` seconds); false when it never did.
bool runUntil(InteractLevel& level, const std::function<bool()>& done, float limit = 10.0f) {
    for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
        if (done()) return true;
        level.frames(1);
    }
    return done();
}

TEST(InteractFlight, APictureGoesThroughItsStatesInOrderAndHoldsWhilePaused) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    Interact& interact = *level.interact;
    Transform& picture = level.object("Things/Picture").transform();
    const Transform& examine = level.object("Examine").transform();
    const Vec3 start = picture.position();
    level.buttonTap("Things/Picture");
    ASSERT_TRUE(interact.readingPaper());
    EXPECT_EQ(interact.readState(), 0);

    // Under way toward the examine point, closer every frame; a pause holds it where it is.
    level.frames(5);
    const Vec3 before = picture.position();
    EXPECT_LT(glm::distance(before, examine.position()), glm::distance(start, examine.position()));
    level.runtime.setTimeScale(0);
    level.seconds(1);
    EXPECT_EQ(picture.position(), before);
    EXPECT_EQ(interact.readState(), 0);
    level.runtime.setTimeScale(1);

    ASSERT_TRUE(runUntil(level, [&] { return interact.readState() != 0; }));
    EXPECT_EQ(interact.readState(), 1);
    EXPECT_EQ(picture.position(), examine.position()) << "snapped onto the examine point";
    EXPECT_EQ(picture.rotation(), examine.rotation());
    EXPECT_TRUE(level.player->m_unlimitedStamina) << "the effect applies at the examine point";
    EXPECT_EQ(level.game->m_currenPicturestCount, 0) << "but the picture is not counted yet";
    EXPECT_TRUE(level.component<ClipAnimator>("Examine/Picture").isPlaying("PaperRead"));

    // Shown for m_paperShowTime (1 s) of game time; a pause holds the wait.
    level.seconds(0.5f);
    level.runtime.setTimeScale(0);
    level.seconds(3);
    EXPECT_EQ(interact.readState(), 1);
    level.runtime.setTimeScale(1);
    level.seconds(0.4f);
    EXPECT_EQ(interact.readState(), 1);
    level.seconds(0.2f);
    EXPECT_EQ(interact.readState(), 2);

    // The player locked (a camera view, a catch) does not stop the flight.
    level.player->locked = true;
    ASSERT_TRUE(runUntil(level, [&] { return !interact.readingPaper(); }));
    EXPECT_EQ(interact.readState(), 0);
    EXPECT_EQ(level.game->m_currenPicturestCount, 1);
    ASSERT_NE(level.game->m_nextPicture, nullptr);
    EXPECT_EQ(level.game->m_nextPicture->name(), "PictureIcon");
    level.frames(1);
    EXPECT_EQ(level.scene->findByPath("Examine/Picture"), nullptr) << "destroyed at its end point";
}

TEST(InteractFlight, AnItemIsShownThenAddedAndOtherPickUpsWaitTheirTurn) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    Interact& interact = *level.interact;
    level.buttonTap("Things/Pills");
    ASSERT_TRUE(interact.takingItem());

    // While it flies: other items and pictures are ignored, other things still act.
    level.buttonTap("Things/Fuse");
    level.buttonTap("Things/Picture");
    level.buttonTap("Things/Switch");
    EXPECT_NE(level.scene->findByPath("Things/Fuse"), nullptr);
    EXPECT_NE(level.scene->findByPath("Things/Picture"), nullptr);
    EXPECT_FALSE(interact.readingPaper());
    EXPECT_EQ(level.game->m_eyesCount, 1) << "the switch";

    ASSERT_TRUE(runUntil(level, [&] { return interact.itemTakeState() == 1; }));
    EXPECT_EQ(level.tip(), "You take a Eye pills");
    EXPECT_EQ(level.object("Examine/Pills").transform().position(), level.object("Examine").transform().position());
    level.seconds(0.45f);
    EXPECT_EQ(interact.itemTakeState(), 1);
    level.seconds(0.1f);
    EXPECT_EQ(interact.itemTakeState(), 2);
    ASSERT_TRUE(runUntil(level, [&] { return !interact.takingItem(); }));
    EXPECT_EQ(interact.itemTakeState(), 0);
    EXPECT_EQ(level.game->m_eyesCount, 2) << "one pill for a pick-up of three";
    EXPECT_TRUE(level.held().empty()) << "pills take no slot";

    level.buttonTap("Things/Key");
    ASSERT_TRUE(runUntil(level, [&] { return !interact.takingItem(); }));
    EXPECT_EQ(level.held(), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(InteractFlight, AnItemThatVanishesMidFlightEndsItsTaking) {
    InteractLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.buttonTap("Things/Key");
    level.frames(3);
    level.scene->destroy(level.object("Examine/Key"));
    level.frames(2);
    EXPECT_FALSE(level.interact->takingItem());
    EXPECT_EQ(FixtureLevel::logLines("the item being taken is gone"), 1);
    level.buttonTap("Things/Fuse");
    EXPECT_TRUE(level.interact->takingItem()) << "the next pick-up is taken";
}

TEST(Interpolation, PointsTurnAboutTheOriginAndRotationsTakeTheShorterWay) {
    struct PointCase {
        Vec3 a, b;
        float t;
        Vec3 expected;
    };
    const float h = std::sqrt(0.5f);
    const PointCase points[] = {
        {{1, 0, 0}, {0, 2, 0}, 0.5f, {1.5f * h, 1.5f * h, 0}},  // direction halfway, length blended
        {{1, 0, 0}, {0, 2, 0}, 2.0f, {0, 2, 0}},                // clamped to the end
        {{1, 0, 0}, {0, 2, 0}, -1.0f, {1, 0, 0}},               // and to the start
        {{0, 0, 0}, {0, 0, 4}, 0.25f, {0, 0, 1}},               // from the origin: straight
        {{2, 0, 0}, {4, 0, 0}, 0.5f, {3, 0, 0}},                // same direction: length only
        {{1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, -1}},              // opposite: a quarter turn about up
    };
    for (const PointCase& c : points) {
        const Vec3 got = slerpPoint(c.a, c.b, c.t);
        EXPECT_NEAR(glm::distance(got, c.expected), 0.0f, 1e-4f) << c.t << ": " << got.x << "," << got.y << "," << got.z;
    }
    EXPECT_NEAR(glm::length(slerpPoint({1, 0, 0}, {-1, 0, 0}, 0.5f)), 1.0f, 1e-5f);

    const Quat none(1, 0, 0, 0);
    const Quat quarter = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    EXPECT_NEAR(angleBetween(none, quarter), 90.0f, 1e-3f);
    EXPECT_EQ(angleBetween(quarter, -quarter), 0.0f) << "the same rotation";
    EXPECT_EQ(angleBetween(none, glm::angleAxis(glm::radians(0.1f), Vec3(0, 1, 0))), 0.0f) << "below the threshold";
    EXPECT_NEAR(angleBetween(none, glm::angleAxis(glm::radians(0.5f), Vec3(0, 1, 0))), 0.5f, 1e-2f);
    EXPECT_NEAR(angleBetween(slerpRotation(none, quarter, 0.5f), none), 45.0f, 1e-3f);
    EXPECT_NEAR(angleBetween(slerpRotation(none, -quarter, 0.5f), none), 45.0f, 1e-3f) << "the shorter way";
    EXPECT_NEAR(angleBetween(slerpRotation(none, quarter, 3.0f), quarter), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace gloam::test
