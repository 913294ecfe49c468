// The gloam program as a player starts it: its version, the one line it gives without a
// display, and the one line about a missing sound device.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gloam::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

// Runs the program through the shell with `env` before it (variables to set or unset).
ProgramRun runGloam(const std::string& env, const std::string& args) {
    const std::string dataDir = (std::filesystem::temp_directory_path() / ("gloam_program_" + std::to_string(getpid()))).string();
    const std::string cmd = env + " " + GLOAM_BINARY + " --data-dir " + dataDir + " " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Program, TellsItsVersion) {
    const ProgramRun r = runGloam("", "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("gloam ") + GLOAM_VERSION + "\n");
}

TEST(Program, WithoutADisplaySaysSoInOneLineAndExitsWithAnError) {
    const ProgramRun r = runGloam("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--scene Empty");
    EXPECT_NE(r.exitCode, 0);
    // Beside the log's own lines (the first names the log file), one line says why.
    std::vector<std::string> said;
    const std::regex logLine(R"(^ *[0-9]+\.[0-9]{3} \[[a-z]+\] .*)");
    for (const std::string& l : lines(r.out))
        if (!std::regex_match(l, logLine)) said.push_back(l);
    ASSERT_EQ(said.size(), 1u) << r.out;
    EXPECT_EQ(said[0].rfind("gloam: no display", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("--headless"), std::string::npos) << said[0];
}

TEST(Program, OffscreenDrawingIsUsedWhenAskedFor) {
    const std::string shot = (std::filesystem::temp_directory_path() / ("gloam_offscreen_" + std::to_string(getpid()) + ".png")).string();
    // Mesa's offscreen drivers keep memory to the end; the leak checker of a sanitizer
    // build would count it against the game.
    const ProgramRun r = runGloam("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0",
                           "--scene Empty --seconds 0.05 --size 64x64 --screenshot " + shot);
    if (r.out.find("OpenGL") != std::string::npos && r.exitCode != 0) GTEST_SKIP() << "no OpenGL offscreen here: " << r.out;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::error_code ec;
    std::filesystem::remove(shot, ec);
}

TEST(Program, AMissingSoundDeviceIsToldOnceWithItsReason) {
    if (SDL_getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (runs under Xvfb)";
    // The system's own sound, not the test suite's silent output.
    const ProgramRun r = runGloam("env -u ALSOFT_DRIVERS -u SDL_AUDIODRIVER ASAN_OPTIONS=detect_leaks=0",
                                  "--scene Empty --seconds 0.1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("out of memory"), std::string::npos) << r.out;
    const int told = count(r.out, "no sound:");
    EXPECT_LE(told, 1) << r.out;
    if (told == 1) {
        EXPECT_EQ(count(r.out, "[warn] audio"), 1) << "one line, not one per attempt:\n" << r.out;
    }
}

}  // namespace
}  // namespace gloam::test
