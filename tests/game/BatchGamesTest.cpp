// `gloam --games`: seeded games of Floor1 one after another in one process, each reported with
// its outcome, time, longest monster stall and memory, and a monster that gets nowhere found.

#include "game/GameBatchProbe.h"

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/app/BatchRun.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

class BatchGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("gloam-batch-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    CommandLine batch(int games, double seconds, uint64_t seed, bool walk, const char* group = "1") const {
        CommandLine cl;
        cl.headless = true;
        cl.scene = "Floor1";
        cl.games = games;
        cl.seconds = seconds;
        cl.seed = seed;
        cl.walk = walk;
        cl.dataDir = m_dir.string();
        cl.settings = {{"EnemyMode", group}};  // 1: the two-monster group
        return cl;
    }
    fs::path m_dir;
};

TEST_F(BatchGamesTest, EachGameIsSeededInTurnAndPlaysTheSameWhenPlayedAgain) {
    log::setQuiet(true);
    const CommandLine cl = batch(3, 40, 7, true);
    BatchResult first, again;
    std::vector<uint64_t> reported;
    ASSERT_TRUE(playBatch(cl, first, [&](const BatchGame& g) { reported.push_back(g.seed); }));
    ASSERT_TRUE(playBatch(cl, again, {}));
    log::setQuiet(false);

    EXPECT_EQ(reported, (std::vector<uint64_t>{7, 8, 9})) << "one report a game, as it ends";
    ASSERT_EQ(first.games.size(), 3u);
    ASSERT_EQ(again.games.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const BatchGame& g = first.games[i];
        SCOPED_TRACE("seed " + std::to_string(g.seed));
        EXPECT_LE(g.seconds, 40.0 + 1e-3);
        if (g.outcome == GameOutcome::Playing) EXPECT_NEAR(g.seconds, 40.0, 1e-3) << "time up only at the end";
        else EXPECT_LT(g.seconds, 40.0);
        EXPECT_GT(g.peakMegabytes, 0.0);
        EXPECT_LT(g.longestStall, kJamSeconds);
        EXPECT_EQ(again.games[i].outcome, g.outcome) << "a seed plays the same game";
        EXPECT_EQ(again.games[i].seconds, g.seconds);
        EXPECT_EQ(again.games[i].longestStall, g.longestStall);
    }
    EXPECT_EQ(first.jammed, 0);
}

// In this game of the three-monster group two monsters meet head-on in a doorway, each
// pressing on round the same jamb. The one that gives its waypoint up first takes one that
// leads away, and the other gets past: one give-up, not one after another.
TEST_F(BatchGamesTest, MonstersThatMeetHeadOnInADoorwayArePastEachOtherAfterOneGiveUp) {
    log::setQuiet(true);
    BatchResult result;
    ASSERT_TRUE(playBatch(batch(1, 120, 178, false, "2"), result, {}));
    log::setQuiet(false);
    ASSERT_EQ(result.games.size(), 1u);
    EXPECT_GE(result.games[0].longestStall, Enemy::kPatrolStallSeconds) << "they did meet";
    EXPECT_LT(result.games[0].longestStall, Enemy::kPatrolStallSeconds + 1.5);
}

// A monster whose agent does not move while it patrols stalls; giving up one waypoint for
// the next does not end the stall, so a jam that lasts is found.
TEST_F(BatchGamesTest, AMonsterThatGetsNowhereOnItsPatrolIsAJam) {
    log::setQuiet(true);
    Runtime runtime({m_dir.string(), 3});
    runtime.settings().setInt("EnemyMode", 0);
    ASSERT_TRUE(runtime.scenes().loadNow("Floor1"));
    GameBatchProbe probe;
    probe.begin(runtime, 3, false);
    Enemy* monster = nullptr;
    for (int f = 0; f < 90 && !monster; ++f) {
        runtime.step(1.0f / 60);
        probe.observe(runtime);
        for (const Ref<Enemy>& e : runtime.scene()->findFirst<GameControll>()->enemy)
            if (e && e->sceneObject().activeInHierarchy() && e->currentWayPoint() > 0) monster = e.get();
    }
    log::setQuiet(false);
    ASSERT_NE(monster, nullptr) << "a monster out on patrol";
    monster->agent->speed = 0;  // every reset to patrol sets it again; held at 0 below

    int waypoints = 0;
    int last = monster->currentWayPoint();
    for (int f = 0; f < 60 * 12; ++f) {
        monster->agent->speed = 0;
        runtime.step(1.0f / 60);
        ASSERT_EQ(probe.observe(runtime), GameOutcome::Playing);
        if (monster->currentWayPoint() > 0 && monster->currentWayPoint() != last) ++waypoints;
        last = monster->currentWayPoint();
    }
    EXPECT_GE(waypoints, 2) << "it gave up waypoints on the way";
    EXPECT_GE(probe.longestStall(), 11.0);
}

}  // namespace
}  // namespace gloam::test
