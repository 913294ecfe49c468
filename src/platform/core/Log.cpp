/*
 * Sends each log line to a ring of recent lines, to stderr and to an optional file. write() and
 * line() both end in emit(), which does all of this under the one mutex of the shared State, so
 * lines from several threads do not mix. The file is moved aside and begun anew when it is opened
 * and again whenever it reaches its size limit. startFile() expects the lock to be held already,
 * and the public functions take it themselves.
 */
#include "platform/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace gloam::log {
namespace {

constexpr size_t kRingSize = 200;

// Lines carry the time since this moment: the process's start, near enough.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

struct State {
    std::mutex mutex;
    std::deque<std::string> ring;
    std::FILE* file = nullptr;
    std::string path;
    // Counts what this process has written since the file was last started.
    long fileBytes = 0;
    Level minimum = Level::Debug;
    bool quiet = false;
};

// Built on first use, so even code that logs during static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}

const char* levelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warn: return "warn";
        case Level::Error: return "error";
    }
    return "info";
}

bool isRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// PATH -> PATH.1 -> ... -> PATH.kKeptRuns; the oldest is dropped. Only regular files move.
void rotate(const std::string& path) {
    // Goes from the oldest down, so each file moves to a name just vacated: PATH.1 becomes PATH.2
    // before PATH becomes PATH.1. The other way round, one file would overwrite the next.
    for (int i = kKeptRuns; i >= 1; --i) {
        const std::string from = i == 1 ? path : path + "." + std::to_string(i - 1);
        if (isRegular(from)) std::rename(from.c_str(), (path + "." + std::to_string(i)).c_str());
    }
}

// Opens the file for appending without ever blocking: a FIFO, folder or device is refused.
std::FILE* openRegular(const std::string& path, std::string& problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Opening a FIFO for writing with no reader fails at once (ENXIO) instead of waiting.
        problem = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "not a regular file";
        return nullptr;
    }
    // Writes to a regular file do not wait on O_NONBLOCK; the flag is dropped all the same.
    ::fcntl(fd, F_SETFL, O_APPEND);
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* f = ::fdopen(fd, "a");
    if (!f) ::close(fd);
    return f;
}

// Opens a fresh file at s.path after moving the earlier ones along. The caller holds the lock.
void startFile(State& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.fileBytes = 0;
    struct stat st {};
    // A path that does not exist yet passes, as openRegular creates it.
    if (::stat(s.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Goes straight to stderr, because write() would lock the mutex this thread already holds.
        std::fprintf(stderr, "[warn] log: %s is not a regular file; no log file this run\n", s.path.c_str());
        return;
    }
    rotate(s.path);
    std::string problem;
    s.file = openRegular(s.path, problem);
    if (!s.file) std::fprintf(stderr, "[warn] log: cannot open log file %s: %s\n", s.path.c_str(), problem.c_str());
}

void emit(Level level, const std::string& text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Lines below the minimum reach nothing, not even the ring.
    if (level < s.minimum) return;
    // The ring keeps the text without time or level, which lets countOf compare whole lines.
    s.ring.push_back(text);
    if (s.ring.size() > kRingSize) s.ring.pop_front();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
    // Quiet mode silences only debug and info on stderr; the ring and the file still get them.
    if (!s.quiet || level >= Level::Warn)
        std::fprintf(stderr, "%10.3f [%s] %s\n", seconds, levelName(level), text.c_str());
    if (s.file) {
        const int n = std::fprintf(s.file, "%10.3f [%s] %s\n", seconds, levelName(level), text.c_str());
        // Flushed line by line, so a crash does not take lines still held in the stream's buffer
        // with it.
        std::fflush(s.file);
        // A failed print returns a negative number and counts as nothing.
        s.fileBytes += n > 0 ? n : 0;
        // Checked after the write, so the line that crosses the limit stays whole in the old file.
        // Rotation can thus happen many times in one run.
        if (s.fileBytes >= kMaxFileBytes) startFile(s);
    }
}

}  // namespace

void write(Level level, std::string_view tag, std::string_view message) {
    std::string text;
    if (!tag.empty()) {
        text.reserve(tag.size() + message.size() + 2);
        text.append(tag).append(": ");
    }
    text.append(message);
    emit(level, text);
}

void line(std::string_view message) { emit(Level::Info, std::string(message)); }

void openFile(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = path;
    startFile(s);
    // An empty path is how filePath() tells that no file could be opened.
    if (!s.file) s.path.clear();
}

void closeFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
}

std::string filePath() {
    std::lock_guard lock(state().mutex);
    return state().path;
}

void setMinimumLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().minimum = level;
}

Level minimumLevel() {
    std::lock_guard lock(state().mutex);
    return state().minimum;
}

void setQuiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

// Hands out copies, oldest line first, so the caller can go through them without the lock.
std::vector<std::string> recent() {
    std::lock_guard lock(state().mutex);
    return {state().ring.begin(), state().ring.end()};
}

// Counts exact matches among the lines still in the ring, at most 200. A tagged message must be
// given with its tag, as "audio: ready" for tag "audio" and message "ready".
int countOf(std::string_view text) {
    std::lock_guard lock(state().mutex);
    int n = 0;
    for (const auto& l : state().ring)
        if (l == text) ++n;
    return n;
}

// Empties only the ring; the log file keeps its lines.
void clearRecent() {
    std::lock_guard lock(state().mutex);
    state().ring.clear();
}

}  // namespace gloam::log
