#pragma once
// Leveled log lines to stderr (and a log file when one is opened), with a ring of the last
// lines kept for the state dump. Messages of the game's own are written exactly as given;
// on stderr and in the file each line starts with the seconds since the process started.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace gloam::log {

enum class Level { Debug, Info, Warn, Error };

void write(Level level, std::string_view tag, std::string_view message);

// A plain game log line, written as it stands (the design's own messages).
void line(std::string_view message);

template <class... Args>
void info(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Info, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void warn(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Warn, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Error, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void debug(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Debug, tag, fmt::format(f, std::forward<Args>(args)...));
}

// Also writes every line to this file (the data directory's gloam.log). The file is kept to
// the last few runs: opening moves the earlier files along (PATH -> PATH.1 -> ... ->
// PATH.<kKeptRuns>, the oldest dropped), and a run whose file reaches kMaxFileBytes moves it
// along the same way and goes on in a fresh one. Only a regular file is used: a FIFO or
// other special file at PATH is left alone (it could block the game) with a line on stderr.
inline constexpr int kKeptRuns = 3;
inline constexpr long kMaxFileBytes = 4L * 1024 * 1024;
void openFile(const std::string& path);
void closeFile();
// The file lines are written to, or "" when there is none.
std::string filePath();
void setMinimumLevel(Level level);
Level minimumLevel();
// Lines below this level are not printed to stderr (still kept in the ring and the file).
void setQuiet(bool quiet);

// The last lines written, oldest first (at most 200).
std::vector<std::string> recent();
// Counts every line ever written with this exact text (tests use it to see a message appear).
int countOf(std::string_view text);
void clearRecent();

}  // namespace gloam::log
