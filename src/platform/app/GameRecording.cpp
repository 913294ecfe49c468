/*
 * Writes one run of the game as text and plays it back. The recorder captures the input model each
 * frame and appends what differs from the capture before, so a line has its meaning only after the
 * lines ahead of it; the replay applies them in file order to one running state. A recording
 * starts with begin, then takes one recordFrame a frame; a replay needs load or parse before
 * prepare and applyFrame. Writer and reader share the number and flag helpers and a fixed word
 * order, so a change to one side needs the same change on the other.
 */
#include "platform/app/GameRecording.h"

#include "platform/app/InputScript.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gloam {
namespace {

// parse compares the whole first line with this, so a new number here turns away files written
// under the old one.
constexpr const char* kMagic = "gloam-replay 1";

// The reverse of splitWords. A newline has to be escaped because parse reads line by line, and an
// empty string becomes "", which still counts as a word when parse checks how many a line has.
std::string quotedWord(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

// Words split at blanks; "quoted words" keep blanks, with \" \\ and \n inside.
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string w;
        // A quote opens a quoted word only at the word's start; further in, it is a plain
        // character. The empty word "" is kept, since the push below does not look at the length.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // After a backslash, n stands for a newline and any other character for itself,
                // which covers \" and \\. A backslash that ends the line is taken as it is, and
                // the line then fails for want of a closing quote.
                if (c == '\\' && i < line.size()) {
                    c = line[i++];
                    if (c == 'n') c = '\n';
                }
                w += c;
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ') w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// The whole word must be a number: "1.5x" stops short of the end and fails, and so does an empty
// word. The result is written even then, so callers look at the return value first.
bool toFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

bool toInt(const std::string& s, int64_t& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end == s.c_str() + s.size();
}

// Bits are compared, not values: a NaN equals itself and so does not write a line every frame,
// while 0 and -0 differ and the sign survives the replay.
bool sameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool sameVec(Vec2 a, Vec2 b) { return sameFloat(a.x, b.x) && sameFloat(a.y, b.y); }

// Compares two lists pair by pair in order, so the same items in another order count as different.
// That suits the index lines, which know an item only by its place.
template <class T, class Same>
bool sameNames(const std::vector<T>& a, const std::vector<T>& b, Same same) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

void appendFlags(std::string& out, const Input::Button& b) {
    out += b.held ? '1' : '0';
    out += b.down ? '1' : '0';
    out += b.up ? '1' : '0';
    out += b.releaseAfterFrame ? '1' : '0';
}

// Only the length is checked; a character other than '1' reads as off. The order must stay that of
// appendFlags.
bool readFlags(const std::string& s, Input::Button& b) {
    if (s.size() != 4) return false;
    b.held = s[0] == '1';
    b.down = s[1] == '1';
    b.up = s[2] == '1';
    b.releaseAfterFrame = s[3] == '1';
    return true;
}

bool sameButton(const Input::Button& a, const Input::Button& b) {
    return a.held == b.held && a.down == b.down && a.up == b.up && a.releaseAfterFrame == b.releaseAfterFrame;
}

// A changed list of names is written whole under the capital letter, because the short lines give
// only an index into it. With the names unchanged, each changed button gets its own line: the
// third key going held and down is "k 2 1100".
void writeButtons(std::string& out, char all, char one, const std::vector<Input::Button>& now,
                  const std::vector<Input::Button>& before) {
    if (!sameNames(now, before, [](const Input::Button& a, const Input::Button& b) { return a.name == b.name; })) {
        out += all;
        for (const auto& b : now) {
            out += ' ';
            out += quotedWord(b.name);
            out += ' ';
            appendFlags(out, b);
        }
        out += '\n';
        return;
    }
    for (size_t i = 0; i < now.size(); ++i) {
        if (sameButton(now[i], before[i])) continue;
        fmt::format_to(std::back_inserter(out), "{} {} ", one, i);
        appendFlags(out, now[i]);
        out += '\n';
    }
}

bool readButtons(const std::vector<std::string>& w, std::vector<Input::Button>& list) {
    // The case of the letter tells a whole list from a single button. A whole list has an odd
    // number of words, the letter and then pairs; the letter alone empties the list.
    if (w[0].size() == 1 && std::isupper(static_cast<unsigned char>(w[0][0]))) {
        if (w.size() % 2 != 1) return false;
        list.clear();
        for (size_t i = 1; i + 1 < w.size(); i += 2) {
            Input::Button b;
            b.name = w[i];
            if (!readFlags(w[i + 1], b)) return false;
            list.push_back(std::move(b));
        }
        return true;
    }
    int64_t index = 0;
    // The index is checked against the list before it is used, so the order of these conditions
    // matters. The button keeps its name, as only its flags are replaced.
    return w.size() == 3 && toInt(w[1], index) && index >= 0 && static_cast<size_t>(index) < list.size() &&
           readFlags(w[2], list[static_cast<size_t>(index)]);
}

bool sameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    return sameNames(a, b, [](const Touch& x, const Touch& y) {
        return x.fingerId == y.fingerId && x.phase == y.phase && sameVec(x.position, y.position) &&
               sameVec(x.deltaPosition, y.deltaPosition);
    });
}

bool sameMouseButtons(const Input::State& a, const Input::State& b) {
    for (int i = 0; i < 3; ++i)
        if (a.mouse[i] != b.mouse[i] || a.mouseDown[i] != b.mouseDown[i] || a.mouseUp[i] != b.mouseUp[i]) return false;
    return true;
}

// Nine digits in three groups, held, down and up, with the buttons in order inside each: the first
// button just pressed gives "100100000".
void appendMouseButtons(std::string& out, const Input::State& s) {
    out += "mb ";
    for (int i = 0; i < 3; ++i) out += s.mouse[i] ? '1' : '0';
    for (int i = 0; i < 3; ++i) out += s.mouseDown[i] ? '1' : '0';
    for (int i = 0; i < 3; ++i) out += s.mouseUp[i] ? '1' : '0';
    out += '\n';
}

bool sameOther(const Input::State& a, const Input::State& b) {
    return a.cursorLocked == b.cursorLocked && a.mode == b.mode && a.modePinned == b.modePinned &&
           a.modeChanges == b.modeChanges && a.focusLost == b.focusLost && sameVec(a.screenSize, b.screenSize);
}

}  // namespace

GameRecorder::GameRecorder() {
    // A long game's input fits without the buffer growing in the middle of play.
    m_input.reserve(256 * 1024);
    // An entry is a run of equal frame times, so this holds at least 4096 frames before the vector
    // must grow.
    m_frameTimes.reserve(4096);
}

// Clears what an earlier recording left, so one recorder can be used again. It writes the model as
// frame 0.
void GameRecorder::begin(Runtime& runtime, const RecordingHeader& header, const InputScript* script) {
    m_header = header;
    m_settings = runtime.settings().entries();
    m_scriptCalls.clear();
    // Lines with other commands are left out: the replay restores the captured model each frame
    // and hands just these lines to an InputScript of its own.
    if (script)
        for (const ScriptEvent& e : script->events())
            if (e.command == "call") m_scriptCalls.push_back(e.source);
    m_frameTimes.clear();
    m_input.clear();
    m_frames = 0;
    // The first comparison is with a default state, the same one prepare and applyFrame start
    // from, so frame 0 holds everything that departs from it.
    m_last = Input::State{};
    runtime.input().captureState(m_now);
    writeChanges(0, m_now, m_last);
    // The capture becomes the one to compare with next, without a copy. m_now is left with old
    // contents, so captureState has to fill it completely.
    std::swap(m_now, m_last);
}

void GameRecorder::recordFrame(Runtime& runtime) {
    const float dt = runtime.time().unscaledDeltaTime;
    // Equal times in a row share one entry: 0.5, 0.5, 0.25 is kept as (0.5, 2), (0.25, 1). The
    // match is by bits, so the replay gets back the very times that were run.
    if (!m_frameTimes.empty() && sameFloat(m_frameTimes.back().first, dt)) ++m_frameTimes.back().second;
    else m_frameTimes.emplace_back(dt, 1);
    runtime.input().captureState(m_now);
    // The frame is numbered by the run time's own counter, which applyFrame reads as well;
    // m_frames only counts the calls.
    writeChanges(static_cast<int64_t>(runtime.time().frameCount), m_now, m_last);
    std::swap(m_now, m_last);
    ++m_frames;
}

void GameRecorder::writeChanges(int64_t frame, const Input::State& now, const Input::State& before) {
    std::string& out = m_input;
    // The frame line is written before it is known whether anything changed: mark is the place to
    // cut back to, and empty the length at which nothing has followed.
    const size_t mark = out.size();
    fmt::format_to(std::back_inserter(out), "f {}\n", frame);
    const size_t empty = out.size();
    if (!sameNames(now.axes, before.axes, [](const Input::Axis& a, const Input::Axis& b) { return a.name == b.name; })) {
        out += 'A';
        // fmt prints a float in the shortest form that reads back to the same value, so nothing is
        // lost between here and toFloat.
        for (const auto& a : now.axes) fmt::format_to(std::back_inserter(out), " {} {}", quotedWord(a.name), a.value);
        out += '\n';
    } else {
        for (size_t i = 0; i < now.axes.size(); ++i)
            if (!sameFloat(now.axes[i].value, before.axes[i].value))
                fmt::format_to(std::back_inserter(out), "a {} {}\n", i, now.axes[i].value);
    }
    writeButtons(out, 'B', 'b', now.buttons, before.buttons);
    writeButtons(out, 'K', 'k', now.keys, before.keys);
    // Touches have no index lines, so a change to one writes them all. When the last finger goes,
    // a bare T is written, which empties the list on reading.
    if (!sameTouches(now.touches, before.touches)) {
        out += 'T';
        for (const Touch& t : now.touches)
            fmt::format_to(std::back_inserter(out), " {} {} {} {} {} {}", t.fingerId, static_cast<int>(t.phase),
                           t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y);
        out += '\n';
    }
    if (!sameVec(now.mousePosition, before.mousePosition) || !sameVec(now.mouseDelta, before.mouseDelta))
        fmt::format_to(std::back_inserter(out), "m {} {} {} {}\n", now.mousePosition.x, now.mousePosition.y,
                       now.mouseDelta.x, now.mouseDelta.y);
    if (!sameMouseButtons(now, before)) appendMouseButtons(out, now);
    if (!sameOther(now, before))
        fmt::format_to(std::back_inserter(out), "o {} {} {} {} {} {} {}\n", int(now.cursorLocked), int(now.mode),
                       int(now.modePinned), now.modeChanges, int(now.focusLost), now.screenSize.x, now.screenSize.y);
    // A quiet frame takes its frame line back. Gaps in the frame numbers are therefore normal, and
    // parse asks only that they increase.
    if (out.size() == empty) out.resize(mark);
}

// Builds the file from what is held so far and changes nothing. The frame times add up to m_frames
// because recordFrame adds one to both, and parse refuses a file where they differ.
std::string GameRecorder::text() const {
    std::string out = std::string(kMagic) + "\n";
    fmt::format_to(std::back_inserter(out), "seed {}\nscene {}\ntouch {}\nwindowed {}\nframes {}\n", m_header.seed,
                   quotedWord(m_header.scene), int(m_header.touch), int(m_header.windowed), m_frames);
    for (const auto& e : m_settings) {
        out += "setting " + quotedWord(e.key) + " " + std::string(typeName(e.type)) + " ";
        if (const int* i = std::get_if<int>(&e.value)) out += std::to_string(*i);
        else if (const float* f = std::get_if<float>(&e.value)) out += fmt::format("{}", *f);
        else out += quotedWord(std::get<std::string>(e.value));
        out += '\n';
    }
    for (const auto& line : m_scriptCalls) out += "script " + quotedWord(line) + "\n";
    for (const auto& [dt, count] : m_frameTimes) fmt::format_to(std::back_inserter(out), "dt {} {}\n", dt, count);
    out += "input\n";
    out += m_input;
    out += "end\n";
    return out;
}

bool GameRecorder::save(const std::string& path) const {
    const std::string part = path + ".part";
    {
        // Binary keeps Windows from writing "\r\n", whose '\r' would stay on the line and make the
        // first one differ from kMagic.
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f << text();
        // Flushed before the test, as a full disk may not show until the buffered text is written
        // out.
        f.flush();
        if (!f) {
            log::error("replay", "cannot write the recording to {}", part);
            return false;
        }
    }
    // The stream was closed at the end of its block, which matters on Windows, where an open file
    // can as a rule not be renamed. With an error code the failure is returned, not thrown, and
    // the .part file stays.
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        log::error("replay", "cannot move the recording to {}: {}", path, ec.message());
        return false;
    }
    return true;
}

GameReplay::GameReplay() = default;
// Defined here, where InputScript is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
GameReplay::~GameReplay() = default;

bool GameReplay::load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream f(path, std::ios::binary);
    // Returns before parse has cleared anything, so a recording loaded earlier stays as it was.
    if (!f) {
        errors.push_back(path + ": cannot read the recording");
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, errors);
}

// Goes on after a bad line so that one call reports as many errors as it can; members may then be
// partly filled, and the result is fit for play only on true. It also sets playback back to the
// start.
bool GameReplay::parse(const std::string& text, const std::string& fileName, std::vector<std::string>& errors) {
    m_file = fileName;
    m_source = text;
    m_header = {};
    m_settings.clear();
    m_scriptText.clear();
    m_frameTimes.clear();
    m_changes.clear();
    m_frameOf.clear();
    m_frameAt.clear();
    m_nextFrame = 0;
    m_timeRun = 0;
    m_timeUsed = 0;
    m_state = Input::State{};
    m_frames = 0;
    // The list may hold errors from before this call, so success means that it has not grown.
    const size_t before = errors.size();
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> w;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) { errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + msg); };
    if (!std::getline(in, line) || line != kMagic) {
        lineNo = 1;
        fail(std::string("not a recording of this game (the first line is \"") + kMagic + "\")");
        return false;
    }
    lineNo = 1;
    bool inInput = false, ended = false;
    uint64_t timedFrames = 0;
    int64_t lastFrame = -1;
    Input::State check;  // the changes are tried on a state of their own, so a bad index is found now
    while (std::getline(in, line)) {
        ++lineNo;
        if (!splitWords(line, w)) {
            fail("a quoted word has no closing quote");
            continue;
        }
        if (w.empty()) continue;
        if (ended) {
            fail("text after the end of the recording");
            break;
        }
        const std::string& k = w[0];
        int64_t n = 0;
        if (k == "end") {
            ended = true;
        } else if (inInput) {
            if (k == "f") {
                // Starting from -1 lets frame 0 in and keeps negative numbers out. The strict
                // order is what lets prepare and applyFrame stop at the first frame that is too
                // late.
                if (w.size() != 2 || !toInt(w[1], n) || n <= lastFrame) {
                    fail("expected: f FRAME, frames in increasing order");
                    continue;
                }
                lastFrame = n;
                m_frameOf.push_back(n);
                // The frame's changes start at the present end of m_changes and run up to the next
                // frame's start, or to the end of the list for the last one.
                m_frameAt.push_back(m_changes.size());
            } else if (m_frameOf.empty()) {
                fail("an input change before the first frame line");
            } else if (!applyChange(w, check)) {
                fail("an input change that does not fit: '" + line + "'");
            } else {
                m_changes.push_back({lineNo, w});
            }
        } else if (k == "input" && w.size() == 1) {
            inInput = true;
        } else if (k == "seed" && w.size() == 2 && toInt(w[1], n) && n >= 0) {
            m_header.seed = static_cast<uint64_t>(n);
        } else if (k == "scene" && w.size() == 2) {
            m_header.scene = w[1];
        } else if ((k == "touch" || k == "windowed") && w.size() == 2 && (w[1] == "0" || w[1] == "1")) {
            (k == "touch" ? m_header.touch : m_header.windowed) = w[1] == "1";
        } else if (k == "frames" && w.size() == 2 && toInt(w[1], n) && n >= 0) {
            m_frames = static_cast<uint64_t>(n);
        } else if (k == "setting" && w.size() == 4) {
            // Begins as a string entry and is replaced when the type word and the number agree. An
            // "int" whose value is no number falls through to the last test and is reported.
            SettingsStore::Entry e{w[1], SettingsStore::Type::String, w[3]};
            float fv = 0;
            if (w[2] == "int" && toInt(w[3], n)) e = {w[1], SettingsStore::Type::Int, static_cast<int>(n)};
            else if (w[2] == "float" && toFloat(w[3], fv)) e = {w[1], SettingsStore::Type::Float, fv};
            else if (w[2] != "string") {
                fail("expected: setting \"KEY\" int|float|string VALUE");
                continue;
            }
            m_settings.push_back(std::move(e));
        } else if (k == "script" && w.size() == 2) {
            m_scriptText += w[1] + "\n";
        } else if (k == "dt" && w.size() == 3 && toInt(w[2], n) && n > 0) {
            float dt = 0;
            if (!toFloat(w[1], dt)) {
                fail("expected: dt SECONDS COUNT");
                continue;
            }
            m_frameTimes.emplace_back(dt, static_cast<uint64_t>(n));
            timedFrames += static_cast<uint64_t>(n);
        } else {
            fail("unknown or malformed line '" + line + "'");
        }
    }
    // Without the end line, a file cut off between two lines of input would pass for a whole one.
    if (!ended) {
        lineNo = std::max(lineNo, 1);
        fail("the recording stops before its end line (cut short?)");
    }
    if (timedFrames != m_frames) fail(fmt::format("{} frames with a frame time, but the recording has {}", timedFrames, m_frames));
    if (m_header.scene.empty()) fail("no start scene");
    // Made even when there are no script lines, and parsed even after earlier errors, so that the
    // script's errors are reported along with the rest.
    m_calls = std::make_unique<InputScript>();
    std::vector<std::string> scriptErrors;
    if (!m_calls->parse(m_scriptText, fileName + " (script)", scriptErrors))
        for (auto& e : scriptErrors) errors.push_back(std::move(e));
    return errors.size() == before;
}

float GameReplay::nextFrameTime() {
    // Moves on once a run is used up: (0.5, 2), (0.25, 1) gives 0.5, 0.5, 0.25.
    while (m_timeRun < m_frameTimes.size() && m_timeUsed >= m_frameTimes[m_timeRun].second) {
        ++m_timeRun;
        m_timeUsed = 0;
    }
    // Past the end the last frame time is repeated, and a recording without any gives 0.
    if (m_timeRun >= m_frameTimes.size()) return m_frameTimes.empty() ? 0.0f : m_frameTimes.back().first;
    ++m_timeUsed;
    return m_frameTimes[m_timeRun].first;
}

double GameReplay::secondsThrough(uint64_t frame) const {
    double seconds = 0;
    for (const auto& [dt, count] : m_frameTimes) {
        // Takes from each run no more frames than are still asked for. With 2 frames of 0.5 and 4
        // of 0.25, frame 3 gives 1.0 + 0.25 = 1.25; a frame past the end gives the whole length.
        const uint64_t n = std::min(count, frame);
        seconds += static_cast<double>(dt) * static_cast<double>(n);
        frame -= n;
        if (frame == 0) break;
    }
    return seconds;
}

uint64_t GameReplay::frameReaching(double seconds) const {
    // Written as "not greater" so that NaN gives 0 too.
    if (!(seconds > 0)) return 0;
    uint64_t frame = 0;
    double at = 0;
    for (const auto& [dt, count] : m_frameTimes) {
        // Frames without time count as frames but bring the goal no nearer, and a zero must not
        // reach the division below.
        if (dt <= 0) {
            frame += count;
            continue;
        }
        const double run = static_cast<double>(dt) * static_cast<double>(count);
        if (at + run < seconds) {
            at += run;
            frame += count;
            continue;
        }
        // With 2 frames of 0.5 and 4 of 0.25, 1.3 seconds leaves 0.3 after the first run; 0.3 /
        // 0.25 = 1.2 rounds up to 2, so the answer is frame 4. The 1e-9 keeps a rounding error
        // just above a whole number from adding a frame, and at least one is taken because the
        // earlier runs fell short.
        const auto more = static_cast<uint64_t>(std::ceil((seconds - at) / dt - 1e-9));
        return std::min(m_frames, frame + std::max<uint64_t>(more, 1));
    }
    return m_frames;
}

void GameReplay::prepare(Runtime& runtime) const {
    SettingsStore& store = runtime.settings();
    // Emptied first, or a key the recording does not have would keep its value and could change
    // the run.
    store.deleteAll();
    for (const auto& e : m_settings) {
        if (const int* i = std::get_if<int>(&e.value)) store.setInt(e.key, *i);
        else if (const float* f = std::get_if<float>(&e.value)) store.setFloat(e.key, *f);
        else store.setString(e.key, std::get<std::string>(e.value));
    }
    // A state of its own leaves m_state and m_nextFrame at the start, so applyFrame works through
    // frame 0 again before it goes on.
    Input::State initial;
    for (size_t g = 0; g < m_frameOf.size() && m_frameOf[g] == 0; ++g) {
        const size_t end = g + 1 < m_frameAt.size() ? m_frameAt[g + 1] : m_changes.size();
        for (size_t c = m_frameAt[g]; c < end; ++c) applyChange(m_changes[c].words, initial);
    }
    runtime.input().restoreState(initial);
}

void GameReplay::applyFrame(Runtime& runtime) {
    const auto frame = static_cast<int64_t>(runtime.time().frameCount);
    // Takes every group due by now, frame 0 among them. With groups for 0, 1 and 5, frame 3 finds
    // nothing new and the state of frame 1 stands. The position only moves forward, so playing
    // again needs a new parse.
    while (m_nextFrame < m_frameOf.size() && m_frameOf[m_nextFrame] <= frame) {
        const size_t end = m_nextFrame + 1 < m_frameAt.size() ? m_frameAt[m_nextFrame + 1] : m_changes.size();
        for (size_t c = m_frameAt[m_nextFrame]; c < end; ++c) applyChange(m_changes[c].words, m_state);
        ++m_nextFrame;
    }
    // Done on quiet frames as well, so the model goes back to the recorded state whatever was done
    // to it since.
    runtime.input().restoreState(m_state);
    if (m_calls) m_calls->apply(runtime);
}

// On false the state may be half changed, for instance with its list already cleared. parse tries
// each line on a spare state first, so after a clean parse playback can ignore the result.
bool GameReplay::applyChange(const std::vector<std::string>& w, Input::State& s) {
    const std::string& k = w[0];
    int64_t n = 0;
    float a = 0, b = 0, c = 0, d = 0;
    if (k == "A") {
        if (w.size() % 2 != 1) return false;
        s.axes.clear();
        for (size_t i = 1; i + 1 < w.size(); i += 2) {
            if (!toFloat(w[i + 1], a)) return false;
            s.axes.push_back({w[i], a});
        }
        return true;
    }
    if (k == "a")
        return w.size() == 3 && toInt(w[1], n) && n >= 0 && static_cast<size_t>(n) < s.axes.size() &&
               toFloat(w[2], s.axes[static_cast<size_t>(n)].value);
    if (k == "B" || k == "b") return readButtons(w, s.buttons);
    if (k == "K" || k == "k") return readButtons(w, s.keys);
    if (k == "T") {
        // Six words a touch after the letter; T alone passes and leaves no touches.
        if ((w.size() - 1) % 6 != 0) return false;
        s.touches.clear();
        for (size_t i = 1; i + 5 < w.size(); i += 6) {
            int64_t id = 0, phase = 0;
            // The phase is held to 0..4 before the cast to TouchPhase.
            if (!toInt(w[i], id) || !toInt(w[i + 1], phase) || phase < 0 || phase > 4 || !toFloat(w[i + 2], a) ||
                !toFloat(w[i + 3], b) || !toFloat(w[i + 4], c) || !toFloat(w[i + 5], d))
                return false;
            s.touches.push_back({static_cast<int>(id), static_cast<TouchPhase>(phase), Vec2(a, b), Vec2(c, d)});
        }
        return true;
    }
    if (k == "m") {
        // All four numbers are read before the state is touched, so a bad line leaves the mouse as
        // it was.
        if (w.size() != 5 || !toFloat(w[1], a) || !toFloat(w[2], b) || !toFloat(w[3], c) || !toFloat(w[4], d)) return false;
        s.mousePosition = Vec2(a, b);
        s.mouseDelta = Vec2(c, d);
        return true;
    }
    if (k == "mb") {
        if (w.size() != 2 || w[1].size() != 9) return false;
        for (int i = 0; i < 3; ++i) {
            s.mouse[i] = w[1][i] == '1';
            s.mouseDown[i] = w[1][3 + i] == '1';
            s.mouseUp[i] = w[1][6 + i] == '1';
        }
        return true;
    }
    if (k == "o") {
        int64_t lock = 0, mode = 0, pin = 0, changes = 0, focus = 0;
        // The words come in the order writeChanges prints them. The mode must be 0 or 1 for the
        // cast to InputMode; for the three switches, any number but 0 means on.
        if (w.size() != 8 || !toInt(w[1], lock) || !toInt(w[2], mode) || mode < 0 || mode > 1 || !toInt(w[3], pin) ||
            !toInt(w[4], changes) || changes < 0 || !toInt(w[5], focus) || !toFloat(w[6], a) || !toFloat(w[7], b))
            return false;
        s.cursorLocked = lock != 0;
        s.mode = static_cast<InputMode>(mode);
        s.modePinned = pin != 0;
        s.modeChanges = static_cast<uint32_t>(changes);
        s.focusLost = focus != 0;
        s.screenSize = Vec2(a, b);
        return true;
    }
    return false;
}

}  // namespace gloam
