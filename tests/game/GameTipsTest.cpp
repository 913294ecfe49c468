/*
 * Checks the messages ShowTip puts on the HUD: which text a type gives, how long it stays, and
 * what replaces, keeps or cancels its pending hide. The ShowTip tests call it directly and, where
 * timing matters, step frames to either side of the moment of hiding. The exit test instead moves
 * the player into the trigger and reads the tip that follows.
 */
#include "PicturesTestSupport.h"

#include "platform/ui/TextLabel.h"

namespace gloam::test {
namespace {

struct TipsLevel : PlayingLevel {
    TipsLevel() : PlayingLevel(withInventory, editWithInventory) {
        // Guarded because game stays null when the level fails to load; the tests then stop at
        // their ready() assertion.
        if (ready()) game->m_TipShowTime = 3.0f;
    }
    std::string tip() const { return active("UI/Tip") ? game->m_TipText->text() : "(hidden)"; }
};

TEST(ShowTip, EachTypeShowsItsTextForTheTipTime) {
    const struct {
        int itemId;
        int type;
        const char* text;
    } cases[] = {
        {1, 0, "You need a Key"},
        {-1, 1, "Door is jamned!"},
        {-1, 3, "I need to find all pictures before leave this place!"},
        {3, 4, "Used a Crowbar"},
        {-1, 5, "No Power!"},
        {2, 6, "You take a Fuse"},
    };
    for (const auto& c : cases) {
        TipsLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        EXPECT_EQ(level.tip(), "(hidden)") << "hidden when the level loads";
        level.game->ShowTip(c.itemId, c.type);
        EXPECT_EQ(level.tip(), c.text) << c.type;
        // 2.9 s is 174 frames and the next 0.2 s adds 12, so the two looks fall 0.1 s before and
        // after the 3 s limit.
        level.seconds(2.9f);
        EXPECT_EQ(level.tip(), c.text) << c.type;
        level.seconds(0.2f);
        EXPECT_EQ(level.tip(), "(hidden)") << c.type;
        EXPECT_EQ(level.game->m_TipText->text(), "") << c.type;
    }
}

TEST(ShowTip, ANewerTipReplacesTheShownOneAndRestartsTheTime) {
    TipsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->ShowTip(-1, 1);
    level.seconds(1.0f);
    level.game->ShowTip(-1, 5);
    EXPECT_EQ(level.tip(), "No Power!");
    // Now 3.5 s in: past 3.0 s, when the first tip would have hidden, but before 4.0 s, when the
    // second one does.
    level.seconds(2.5f);
    EXPECT_EQ(level.tip(), "No Power!") << "the first tip's hide never hides the second";
    level.seconds(0.6f);
    EXPECT_EQ(level.tip(), "(hidden)");
}

TEST(ShowTip, TypeTwoAndUnknownTypesChangeNothing) {
    TipsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->ShowTip(-1, 1);
    level.seconds(1.0f);
    for (int type : {2, 7, -1}) level.game->ShowTip(1, type);
    EXPECT_EQ(level.tip(), "Door is jamned!");
    // This is 3.1 s after the tip; had one of the three calls restarted the time, it would stay up
    // until 4 s.
    level.seconds(2.1f);
    EXPECT_EQ(level.tip(), "(hidden)") << "the pending hide was kept";
}

TEST(ShowTip, TheTipTimeIsGameTime) {
    TipsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->ShowTip(-1, 5);
    level.game->PauseGame();
    level.seconds(10.0f);
    // PauseGame toggles, so this second call resumes play; the 10 s in between must not use up the
    // 3 s.
    level.game->PauseGame();
    level.seconds(2.9f);
    EXPECT_EQ(level.tip(), "No Power!");
    level.seconds(0.2f);
    EXPECT_EQ(level.tip(), "(hidden)");
}

TEST(ShowTip, DismissingTheCutsceneCancelsThePendingHide) {
    GameLevel level(withInventory, editWithInventory);
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->m_TipShowTime = 1.0f;
    level.frames(1);
    level.game->ShowTip(-1, 1);
    level.game->SkipCutscene();
    // Twice the tip time: a hide that outlived SkipCutscene would have run after 1 s.
    level.seconds(2.0f);
    EXPECT_EQ(level.game->m_TipText->text(), "Door is jamned!");
    EXPECT_TRUE(level.active("UI/Tip")) << "it stays until the next tip";
}

TEST(ShowTip, AnItemOutsideTheDatabaseIsShownWithoutAName) {
    TipsLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->ShowTip(9, 0);
    EXPECT_EQ(level.tip(), "You need a ");
    EXPECT_EQ(log::countOf("game: tip 0: no item at position 9 of the item database (4 records); shown without a name"), 1);
}

TEST(GameEndTrigger, ThePlayerArrivingWithoutEveryPictureIsTold) {
    const struct {
        int collected;
        const char* tip;
    } cases[] = {{4, "I need to find all pictures before leave this place!"},
                 {6, "I need to find all pictures before leave this place!"},
                 {5, "(hidden)"}};
    // Six is refused just like four, so the count must equal the needed number, not merely reach
    // it.
    for (const auto& c : cases) {
        TipsLevel level;
        ASSERT_TRUE(level.ready()) << level.problems;
        level.game->m_currenPicturestCount = c.collected;
        EXPECT_EQ(level.tip(), "(hidden)") << "the crate standing in the exit is no player";
        level.player->transform().setPosition(Vec3(6, 1, 0));
        level.frames(3);
        EXPECT_EQ(level.tip(), c.tip) << c.collected;
        EXPECT_EQ(level.active("UI/GameWin"), c.collected == 5);
    }
}

}  // namespace
}  // namespace gloam::test
