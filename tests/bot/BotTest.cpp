// The bot plays the bot test level headless, as `gloam --headless --bot` does: it takes the
// key and the first picture, finds the door shut, drags the key onto it, takes the second
// picture behind it and walks into the exit. Its game, recorded like any other, replays
// without the bot to the same end, so everything it did went through the input model.
// On the hiding level a monster comes at it through a doorway: the bot gets out of its
// sight and is not caught.

#include "bot/Bot.h"
#include "enemy/Enemy.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gloam {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The dump without its log (which holds wall-clock figures).
std::string dumpWithoutLog(const fs::path& p) {
    std::string s = readFile(p);
    const size_t at = s.find("\"log\"");
    return at == std::string::npos ? s : s.substr(0, at);
}

// The dumped object at `path`, up to the next object.
std::string dumpedObject(const std::string& json, const std::string& path) {
    const size_t at = json.find("\"path\": \"" + path + "\"");
    if (at == std::string::npos) return "";
    const size_t next = json.find("\"path\": ", at + 1);
    return json.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

struct BotTest : ::testing::TestWithParam<float> {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gloam-bot-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(static_cast<int>(GetParam() * 100)));
        fs::remove_all(dir);
        fs::create_directories(dir / "played");
        fs::create_directories(dir / "watched");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(BotTest, WinsTheTwoPictureLevelThroughTheLockedDoor) {
    const float level = GetParam();
    CommandLine cl;
    cl.headless = true;
    cl.bot = true;
    cl.botSkill = level;
    cl.scene = std::string(GLOAM_TEST_FIXTURES) + "/scenes/BotTestLevel.yaml";
    cl.seconds = 120;
    cl.dumpStateFile = (dir / "played.json").string();
    cl.dataDir = (dir / "played").string();
    Bot bot(BotSkill::fromLevel(level), level);
    ASSERT_EQ(runHeadless(cl, &bot), 0);
    EXPECT_TRUE(bot.won()) << bot.summary();
    EXPECT_FALSE(bot.caught());

    const std::string played = dumpWithoutLog(dir / "played.json");
    const std::string game = dumpedObject(played, "Game");
    EXPECT_NE(game.find("\"m_currenPicturestCount\": 2"), std::string::npos) << "both pictures counted";
    EXPECT_NE(game.find("\"m_slots\": []"), std::string::npos) << "the key went into the door";
    EXPECT_NE(dumpedObject(played, "Door/Leaf").find("\"m_locked\": false"), std::string::npos);
    EXPECT_NE(dumpedObject(played, "UI/GameWin").find("\"active\": true"), std::string::npos) << "the won panel is up";

    // The recording of the bot's game, replayed with no bot, ends in the same state.
    CommandLine watch;
    watch.headless = true;
    watch.replayFile = (dir / "played" / kLastGameFile).string();
    watch.dumpStateFile = (dir / "watched.json").string();
    watch.dataDir = (dir / "watched").string();
    ASSERT_EQ(runReplay(watch), 0);
    EXPECT_EQ(dumpWithoutLog(dir / "watched.json"), played);
}

// Plays the bot and watches the monster: whether it ever had the player in sight, and
// whether it lost the player again after that.
struct WatchedBot : InputAgent {
    Bot bot;
    bool seen = false;
    bool lost = false;
    explicit WatchedBot(float level) : bot(BotSkill::fromLevel(level), level) {}
    void feed(Runtime& runtime) override {
        bot.feed(runtime);
        Scene* scene = runtime.scene();
        const Enemy* monster = scene ? scene->findFirst<Enemy>() : nullptr;
        if (!monster) return;
        seen = seen || monster->seePlayer;
        lost = lost || (seen && !monster->seePlayer);
    }
    std::string summary() const override { return bot.summary(); }
};

// The slowest, shortest-sighted bot and the best one.
INSTANTIATE_TEST_SUITE_P(Skills, BotTest, ::testing::Values(0.0f, 1.0f));

// A bot of middling skill and the best one: the monster comes at it through the doorway
// and sees it first; the bot gets out of its sight and is not caught.
TEST(BotHideTest, HidesFromTheMonsterThatSeesIt) {
    const fs::path dir = fs::temp_directory_path() / ("gloam-bot-hide-" + std::to_string(::getpid()));
    for (const float level : {0.5f, 1.0f}) {
        fs::remove_all(dir);
        CommandLine cl;
        cl.headless = true;
        cl.scene = std::string(GLOAM_TEST_FIXTURES) + "/scenes/BotHideLevel.yaml";
        cl.seconds = 45;
        cl.dataDir = dir.string();
        WatchedBot watched(level);
        ASSERT_EQ(runHeadless(cl, &watched), 0);
        EXPECT_TRUE(watched.seen) << "skill " << level << ": the monster had the player in sight";
        EXPECT_GE(watched.bot.hides(), 1) << watched.bot.summary();
        EXPECT_TRUE(watched.lost) << "skill " << level << ": the player got out of its sight";
        EXPECT_FALSE(watched.bot.caught()) << watched.bot.summary();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace gloam
