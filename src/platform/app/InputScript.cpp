/*
 * Turns text with one timed command a line into a list of ScriptEvents, then plays that list into
 * a running game. parse splits a line into words, checks them against a table of argument counts,
 * reads the numbers and leaves the events sorted by time; load does the same from a file. apply,
 * meant to run once a frame, moves m_next over the events that are due and hands each to applyOne,
 * which feeds Input or invokes an operation on a scene object. Bad lines are reported at parsing,
 * while a call that finds no target only logs a warning.
 */
#include "platform/app/InputScript.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gloam {
namespace {

bool toNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The end test refuses trailing text such as "1.5s". An empty string would pass it, since
    // strtod stops where it started, so that is tested apart. isfinite refuses "inf", "nan" and
    // overflow such as 1e999.
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Screen positions beyond this many pixels are no real place (as for device readings).
constexpr double kMaxPixels = 1.0e6;
// The largest magnitude an axis value may have and still be a float.
constexpr double kMaxAxis = 3.4e38;

// Argument counts per command: {minimum, maximum}.
struct Shape {
    const char* command;
    size_t minArgs;
    size_t maxArgs;
    const char* usage;
};
// The counts leave out the time and the command. For call the minimum is that of the short form;
// applyOne checks the longer one.
constexpr Shape kShapes[] = {
    {"axis", 2, 2, "axis NAME VALUE"},
    {"button", 1, 1, "button NAME"},
    {"touch", 4, 4, "touch ID down|move|up X Y"},
    {"mouse", 2, 2, "mouse X Y"},
    {"click", 2, 2, "click X Y"},
    {"key", 1, 1, "key NAME"},
    {"call", 2, SIZE_MAX, "call TYPE OPERATION [ARG...] or call OBJECT/PATH TYPE OPERATION [ARG...]"},
};

struct Word {
    std::string text;  // without its quotes
    std::string raw;   // as written
    bool quoted = false;
    int column = 1;    // where it starts on its line, from 1
};

// Words split at blanks; a "double quoted" word may hold blanks and '#'. An unquoted '#'
// starts a comment. False when a quoted word has no closing quote.
bool splitWords(const std::string& line, std::vector<Word>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            words.push_back({line.substr(i + 1, end - i - 1), line.substr(i, end - i + 1), true, static_cast<int>(i) + 1});
            i = end + 1;
        } else {
            // A quote inside an unquoted word is an ordinary character, while '#' ends the word
            // even without a blank before it.
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#') ++end;
            words.push_back({line.substr(i, end - i), line.substr(i, end - i), false, static_cast<int>(i) + 1});
            i = end;
        }
    }
    return true;
}

// "call TYPE OPERATION [ARG]" when the first word names a component type (and no path),
// else "call OBJECT/PATH TYPE OPERATION [ARG]".
bool callTakesPath(const std::string& first) {
    // parse and applyOne both ask this, so the registry must give the same answer both times;
    // otherwise the arguments kept with their quotes are not the ones passed on.
    return first.find('/') != std::string::npos || !Registry::instance().find(first);
}

}  // namespace

bool InputScript::parse(const std::string& text, const std::string& fileName, std::vector<std::string>& errors) {
    m_events.clear();
    m_next = 0;
    m_file = fileName;
    std::istringstream in(text);
    std::string line;
    std::vector<Word> words;
    int lineNo = 0;
    // The caller's list may already hold errors, so success is judged by whether this call added
    // more.
    size_t before = errors.size();
    auto fail = [&](const std::string& msg) { errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + msg); };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!splitWords(line, words)) {
            fail("a quoted word has no closing quote");
            continue;
        }
        // Blank and comment lines are skipped but already counted, which keeps the reported line
        // numbers right.
        if (words.empty()) continue;
        ScriptEvent e;
        e.line = lineNo;
        e.source = line;
        if (!toNumber(words[0].text, e.time) || e.time < 0) {
            fail("a line starts with its time in seconds (>= 0), not '" + words[0].raw + "'");
            continue;
        }
        if (words.size() < 2) {
            fail("a time needs a command after it");
            continue;
        }
        e.command = words[1].text;
        // Names lose their quotes; a call's arguments are kept as written, since each is read
        // like a value in a scene file (where quotes make a string).
        for (size_t i = 2; i < words.size(); ++i) e.args.push_back(words[i].text);
        if (e.command == "call" && !e.args.empty()) {
            // Argument n is word n + 2, after the time and the command. The operation's own
            // arguments start at index 3 behind a path and a type, or at 2 behind a type alone.
            for (size_t argAt = callTakesPath(e.args[0]) ? 3 : 2; argAt < e.args.size(); ++argAt)
                e.args[argAt] = words[2 + argAt].raw;
        }
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (e.command == s.command) shape = &s;
        if (!shape) {
            fail("unknown command '" + e.command + "' (axis, button, touch, mouse, click, key, call)");
            continue;
        }
        if (e.args.size() < shape->minArgs || e.args.size() > shape->maxArgs) {
            fail(std::string("expected: TIME ") + shape->usage);
            continue;
        }
        // Numbers are read here, once, and refused with their place when they are no number or
        // out of range, so applying an event converts nothing.
        auto wordAt = [&](size_t arg) -> const Word& { return words[arg + 2]; };
        auto refuse = [&](size_t arg, const std::string& msg) {
            errors.push_back(fileName + ":" + std::to_string(lineNo) + ":" + std::to_string(wordAt(arg).column) + ": " +
                             msg);
        };
        auto real = [&](size_t arg, double limit, const char* what, float& out) {
            double v = 0;
            if (!toNumber(e.args[arg], v)) {
                refuse(arg, std::string("expected numbers: TIME ") + shape->usage + "; '" + wordAt(arg).raw +
                                "' is not a number");
                return false;
            }
            // Tested while still a double, because converting a value outside float's range is
            // undefined.
            if (std::abs(v) > limit) {
                refuse(arg, fmt::format("{} {} is outside -{:g}..{:g}", what, wordAt(arg).raw, limit, limit));
                return false;
            }
            out = static_cast<float>(v);
            return true;
        };
        bool numbersOk = true;
        if (e.command == "axis") numbersOk = real(1, kMaxAxis, "the axis value", e.value);
        if (e.command == "mouse" || e.command == "click")
            numbersOk = real(0, kMaxPixels, "the x position", e.point.x) && real(1, kMaxPixels, "the y position", e.point.y);
        if (e.command == "touch") {
            if (e.args[1] != "down" && e.args[1] != "move" && e.args[1] != "up") {
                refuse(1, "a touch phase is down, move or up, not '" + e.args[1] + "'");
                continue;
            }
            const std::string& id = e.args[0];
            long long v = 0;
            const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
            // Reading into a long long lets 3000000000 parse and then fail the range test. The end
            // test refuses "1x", and an empty id fails through ec.
            numbersOk = ec == std::errc() && end == id.data() + id.size() && v >= INT32_MIN && v <= INT32_MAX;
            if (!numbersOk) refuse(0, "a touch id is a whole number in -2147483648..2147483647, not '" + id + "'");
            else e.touchId = static_cast<int>(v);
            numbersOk = numbersOk && real(2, kMaxPixels, "the x position", e.point.x) &&
                        real(3, kMaxPixels, "the y position", e.point.y);
        }
        if (!numbersOk) continue;
        m_events.push_back(std::move(e));
    }
    // Lines may stand in any order in the script. A stable sort keeps those with equal times as
    // written, so a touch's down stays before its up.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return errors.size() == before;
}

bool InputScript::load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream f(path);
    if (!f) {
        errors.push_back(path + ": cannot read the input script");
        // Returns before parse, so events from an earlier script stay as they were.
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, errors);
}

void InputScript::apply(Runtime& runtime) {
    Input& in = runtime.input();
    // Releases come before this frame's events, or a new click would go up in the frame it went
    // down. finished() doesn't count them: after a click as the last event, apply must run once
    // more.
    for (int b : m_clicksToRelease) in.setMouseButton(b, false);
    m_clicksToRelease.clear();
    // The small tolerance below absorbs rounding in summed frame times: ten steps of 0.1 give
    // 0.9999999999999999, yet an event at 1 is still due.
    const double now = runtime.time().unscaledTime;
    while (m_next < m_events.size() && m_events[m_next].time <= now + 1e-9) applyOne(runtime, m_events[m_next++]);
}

// Relies on parse having checked the command and argument count, so the arguments are indexed
// without tests.
void InputScript::applyOne(Runtime& runtime, const ScriptEvent& e) {
    Input& in = runtime.input();
    if (e.command == "axis") {
        in.setAxis(e.args[0], e.value);
    } else if (e.command == "button") {
        in.tapButton(e.args[0]);
    } else if (e.command == "touch") {
        // A scripted finger and a scripted key or mouse set the input mode as the devices do.
        if (e.args[1] == "down") in.useMode(InputMode::Touch);
        if (e.args[1] == "down") in.touchDown(e.touchId, e.point);
        else if (e.args[1] == "move") in.touchMove(e.touchId, e.point);
        else in.touchUp(e.touchId, e.point);
    } else if (e.command == "mouse") {
        in.useMode(InputMode::Desktop);
        // The motion is taken before the position changes, or the difference would be zero. From
        // (100, 50) to (130, 40) it is (30, -10).
        in.addMouseMotion(e.point - in.mousePosition());
        in.setMousePosition(e.point);
    } else if (e.command == "click") {
        in.useMode(InputMode::Desktop);
        in.setMousePosition(e.point);
        in.setMouseButton(0, true);
        m_clicksToRelease.push_back(0);
    } else if (e.command == "key") {
        in.useMode(InputMode::Desktop);
        in.setKey(e.args[0], true);
        in.setKey(e.args[0], false);  // down this frame, up again after it
    } else if (e.command == "call") {
        Scene* scene = runtime.scene();
        // The event has already been passed by m_next, so a call without a scene is dropped, not
        // tried again later.
        if (!scene) return;
        const bool pathForm = callTakesPath(e.args[0]);
        const std::string where = m_file + ":" + std::to_string(e.line) + ": call";
        SceneObject* target = nullptr;
        const size_t typeAt = pathForm ? 1 : 0;
        // The path form needs three arguments, but parse lets two through: for an object path and
        // a type alone, 2 < 1 + 2 ends here.
        if (e.args.size() < typeAt + 2) {
            log::warn("input", "{}: expected call OBJECT/PATH TYPE OPERATION [ARG...]", where);
            return;
        }
        const std::string& type = e.args[typeAt];
        if (pathForm) {
            target = scene->findByPath(e.args[0]);
            if (!target) {
                log::warn("input", "{}: no object at '{}'", where, e.args[0]);
                return;
            }
        } else {
            // Not null here, since the short form is chosen only when the registry knows the name.
            const ComponentType* t = Registry::instance().find(type);
            // Keeps the first match in visiting order; the !target test makes the rest of the
            // visit do nothing.
            scene->visit([&](SceneObject& o) {
                if (!target && o.activeInHierarchy())
                    if (Component* c = o.getComponent(*t); c && c->enabled()) target = &o;
            });
            if (!target) {
                log::warn("input", "{}: no active {} in the scene", where, type);
                return;
            }
        }
        // With no arguments after the operation the span is empty, which the size check above
        // keeps valid.
        invokeByName(*target, type, e.args[typeAt + 1], std::span<const std::string>(e.args).subspan(typeAt + 2), where);
    }
}

}  // namespace gloam
