#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace gloam::log {
namespace {

constexpr size_t kRingSize = 200;

struct State {
    std::mutex mutex;
    std::deque<std::string> ring;
    std::FILE* file = nullptr;
    Level minimum = Level::Debug;
    bool quiet = false;
};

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

void emit(Level level, const std::string& text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.minimum) return;
    s.ring.push_back(text);
    if (s.ring.size() > kRingSize) s.ring.pop_front();
    if (!s.quiet || level >= Level::Warn) std::fprintf(stderr, "[%s] %s\n", levelName(level), text.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", levelName(level), text.c_str());
        std::fflush(s.file);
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
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) std::fprintf(stderr, "[warn] log: cannot open log file %s\n", path.c_str());
}

void closeFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void setMinimumLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().minimum = level;
}

void setQuiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

std::vector<std::string> recent() {
    std::lock_guard lock(state().mutex);
    return {state().ring.begin(), state().ring.end()};
}

int countOf(std::string_view text) {
    std::lock_guard lock(state().mutex);
    int n = 0;
    for (const auto& l : state().ring)
        if (l == text) ++n;
    return n;
}

void clearRecent() {
    std::lock_guard lock(state().mutex);
    state().ring.clear();
}

}  // namespace gloam::log
