#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameRecording.h"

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

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The dump without its log: the log holds wall-clock figures (the navigation bake's time)
// that differ between any two runs.
std::string dumpWithoutLog(const fs::path& p) {
    std::string s = readFile(p);
    const size_t at = s.find("\"log\"");
    return at == std::string::npos ? s : s.substr(0, at);
}

struct ReplayTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gloam-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "played");
        fs::create_directories(dir / "watched");
    }
    void TearDown() override { fs::remove_all(dir); }

    int replay(const fs::path& recording, const fs::path& dump) {
        CommandLine cl;
        cl.headless = true;
        cl.replayFile = recording.string();
        cl.dumpStateFile = dump.string();
        cl.dataDir = (dir / "watched").string();
        return runReplay(cl);
    }
};

// The whole of a caught game: the menu, the setup, the level, the monster and the game-over
// panel, with a scene change and a store written on the way.
TEST_F(ReplayTest, ARecordedHeadlessGameReplaysToTheSameStateDump) {
    CommandLine cl;
    cl.headless = true;
    cl.scene = "MainMenu";
    cl.seconds = 19.5;  // caught, the game-over panel up
    cl.seed = 5;
    cl.inputFile = std::string(GLOAM_TEST_FIXTURES) + "/input/Floor1Caught.txt";
    cl.dumpStateFile = (dir / "played.json").string();
    cl.dataDir = (dir / "played").string();
    ASSERT_EQ(runHeadless(cl), 0);
    const fs::path recording = dir / "played" / kLastGameFile;
    ASSERT_TRUE(fs::exists(recording));
    const std::string played = dumpWithoutLog(dir / "played.json");
    ASSERT_NE(played.find("\"scene\": \"Floor1\""), std::string::npos) << "the game never reached the level";

    ASSERT_EQ(replay(recording, dir / "watched.json"), 0);
    EXPECT_EQ(dumpWithoutLog(dir / "watched.json"), played);
    // A replay is only watched: it records nothing over the game it plays.
    EXPECT_FALSE(fs::exists(dir / "watched" / kLastGameFile));

    // Without its input the same seed and frames end elsewhere, so the input is what was kept.
    std::string text = readFile(recording);
    std::string quiet;
    std::istringstream lines(text);
    bool inInput = false;
    for (std::string line; std::getline(lines, line);) {
        if (inInput && line != "end" && line.rfind("f ", 0) != 0) continue;
        if (line == "input") inInput = true;
        quiet += line + "\n";
    }
    writeFile(dir / "quiet.replay", quiet);
    ASSERT_EQ(replay(dir / "quiet.replay", dir / "quiet.json"), 0);
    EXPECT_NE(dumpWithoutLog(dir / "quiet.json"), played);
}

TEST(GameReplayTest, RefusesABadRecordingWithFileAndLine) {
    const std::string good =
        "gloam-replay 1\nseed 3\nscene \"Floor1\"\ntouch 0\nwindowed 0\nframes 2\ndt 0.5 2\ninput\nf 0\n"
        "A \"Vertical\" 0\nf 2\na 0 1\nend\n";
    const struct {
        std::string text;
        const char* fragment;
    } cases[] = {
        {"a film\n", "r.replay:1: not a recording of this game"},
        {good.substr(0, good.size() - 4), "stops before its end line"},
        {"gloam-replay 1\nseed 3\nscene \"Floor1\"\nframes 3\ndt 0.5 2\ninput\nend\n", "2 frames with a frame time, but the recording has 3"},
        {"gloam-replay 1\nscene \"Floor1\"\nframes 0\ninput\nf 0\na 4 1\nend\n", "r.replay:6: an input change that does not fit"},
        {"gloam-replay 1\nscene \"Floor1\"\nframes 0\ninput\nf 2\nf 1\nend\n", "r.replay:6: expected: f FRAME"},
        {"gloam-replay 1\nscene \"Floor1\nend\n", "r.replay:2: a quoted word has no closing quote"},
        {"gloam-replay 1\nscene \"Floor1\"\nframes 0\nsetting \"Lang\" bool 1\ninput\nend\n", "r.replay:4: expected: setting"},
    };
    for (const auto& c : cases) {
        GameReplay r;
        std::vector<std::string> errors;
        EXPECT_FALSE(r.parse(c.text, "r.replay", errors)) << c.text;
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
    }
    GameReplay r;
    std::vector<std::string> errors;
    EXPECT_TRUE(r.parse(good, "r.replay", errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(r.frames(), 2u);
    EXPECT_EQ(r.header().seed, 3u);
}

}  // namespace
}  // namespace gloam
