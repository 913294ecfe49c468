// The log file: timed lines, the last few runs kept, a run's file bounded, and never a wait on
// a special file where the log should be.

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace gloam {
namespace {

namespace fs = std::filesystem;

// Returns an empty string when the file can't be opened, so a missing log shows up as a failed
// match in the caller.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test processes running side by side out of each other's
        // folders; the removal below clears what an earlier process with the same id may have
        // left.
        m_dir = fs::temp_directory_path() / ("gloam-log-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        log::setQuiet(true);
    }
    void TearDown() override {
        log::closeFile();
        log::setQuiet(false);
        fs::remove_all(m_dir);
    }
    std::string path() const { return (m_dir / "gloam.log").string(); }
    fs::path m_dir;
};

TEST_F(LogFileTest, EachRunStartsAFileAndTheLastFewRunsAreKept) {
    // One current file plus kKeptRuns older ones can remain, so three runs beyond kKeptRuns push
    // the two oldest out.
    for (int run = 1; run <= log::kKeptRuns + 3; ++run) {
        log::openFile(path());
        EXPECT_EQ(log::filePath(), path());
        log::info("test", "run {}", run);
        log::closeFile();
    }
    const int last = log::kKeptRuns + 3;
    for (int back = 0; back <= log::kKeptRuns; ++back) {
        // The plain path holds the newest run and a higher suffix an older one: ".2" must contain
        // run last - 2.
        const fs::path file = back == 0 ? fs::path(path()) : fs::path(path() + "." + std::to_string(back));
        const std::string text = readAll(file);
        // Seconds since the start, the level, then the line as written.
        EXPECT_TRUE(std::regex_match(text, std::regex(" *[0-9]+\\.[0-9]{3} \\[info\\] test: run " +
                                                      std::to_string(last - back) + "\n")))
            << file << ": " << text;
    }
    EXPECT_FALSE(fs::exists(path() + "." + std::to_string(log::kKeptRuns + 1)));
}

TEST_F(LogFileTest, ARunThatWritesWithoutEndStaysWithinBounds) {
    log::openFile(path());
    const std::string filler(1000, 'x');
    // Each line is longer than 1000 bytes, so together they come to roughly three times the limit
    // of one file and the log has to cut over on the way.
    const long lines = 3 * log::kMaxFileBytes / 1000;
    for (long i = 0; i < lines; ++i) log::info("test", "{} {}", i, filler);
    log::info("test", "the last line");
    log::closeFile();

    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(m_dir)) total += e.file_size();
    // The folder as a whole gets 2000 bytes of slack per file, while the current file is held to
    // the exact limit below.
    EXPECT_LE(total, static_cast<uintmax_t>((log::kKeptRuns + 1) * (log::kMaxFileBytes + 2000)));
    EXPECT_LE(fs::file_size(path()), static_cast<uintmax_t>(log::kMaxFileBytes));
    EXPECT_NE(readAll(path()).find("the last line"), std::string::npos) << "the newest lines are the ones kept";
}

TEST_F(LogFileTest, ASpecialFileWhereTheLogShouldBeIsLeftAlone) {
    const struct {
        const char* what;
        void (*make)(const std::string&);
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path());
        c.make(path());
        const auto type = fs::status(path()).type();
        alarm(30);  // a log that waited on the FIFO would hang here for good
        log::openFile(path());
        // Cancels the timer; otherwise SIGALRM would end the process during some later test.
        alarm(0);
        EXPECT_EQ(log::filePath(), "");
        // With no file open, logging must still work and must not create one.
        log::info("test", "only on stderr");
        log::closeFile();
        EXPECT_EQ(fs::status(path()).type(), type);
        EXPECT_FALSE(fs::exists(path() + ".1")) << "a special file is not moved along";
    }
}

}  // namespace
}  // namespace gloam
