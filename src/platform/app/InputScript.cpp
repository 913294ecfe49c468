#include "platform/app/InputScript.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

#include <algorithm>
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
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Argument counts per command: {minimum, maximum}.
struct Shape {
    const char* command;
    size_t minArgs;
    size_t maxArgs;
    const char* usage;
};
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
            words.push_back({line.substr(i + 1, end - i - 1), line.substr(i, end - i + 1), true});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#') ++end;
            words.push_back({line.substr(i, end - i), line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

// "call TYPE OPERATION [ARG]" when the first word names a component type (and no path),
// else "call OBJECT/PATH TYPE OPERATION [ARG]".
bool callTakesPath(const std::string& first) {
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
    size_t before = errors.size();
    auto fail = [&](const std::string& msg) { errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + msg); };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!splitWords(line, words)) {
            fail("a quoted word has no closing quote");
            continue;
        }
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
        double n = 0;
        bool numbersOk = true;
        if (e.command == "axis") numbersOk = toNumber(e.args[1], n);
        if (e.command == "mouse" || e.command == "click") numbersOk = toNumber(e.args[0], n) && toNumber(e.args[1], n);
        if (e.command == "touch") {
            numbersOk = toNumber(e.args[0], n) && toNumber(e.args[2], n) && toNumber(e.args[3], n);
            if (e.args[1] != "down" && e.args[1] != "move" && e.args[1] != "up") {
                fail("a touch phase is down, move or up, not '" + e.args[1] + "'");
                continue;
            }
        }
        if (!numbersOk) {
            fail(std::string("expected numbers: TIME ") + shape->usage);
            continue;
        }
        m_events.push_back(std::move(e));
    }
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return errors.size() == before;
}

bool InputScript::load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream f(path);
    if (!f) {
        errors.push_back(path + ": cannot read the input script");
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, errors);
}

void InputScript::apply(Runtime& runtime) {
    Input& in = runtime.input();
    for (int b : m_clicksToRelease) in.setMouseButton(b, false);
    m_clicksToRelease.clear();
    const double now = runtime.time().unscaledTime;
    while (m_next < m_events.size() && m_events[m_next].time <= now + 1e-9) applyOne(runtime, m_events[m_next++]);
}

void InputScript::applyOne(Runtime& runtime, const ScriptEvent& e) {
    Input& in = runtime.input();
    auto num = [&](size_t i) { return static_cast<float>(std::strtod(e.args[i].c_str(), nullptr)); };
    if (e.command == "axis") {
        in.setAxis(e.args[0], num(1));
    } else if (e.command == "button") {
        in.tapButton(e.args[0]);
    } else if (e.command == "touch") {
        int id = static_cast<int>(num(0));
        Vec2 p(num(2), num(3));
        // A scripted finger and a scripted key or mouse set the input mode as the devices do.
        if (e.args[1] == "down") in.useMode(InputMode::Touch);
        if (e.args[1] == "down") in.touchDown(id, p);
        else if (e.args[1] == "move") in.touchMove(id, p);
        else in.touchUp(id, p);
    } else if (e.command == "mouse") {
        in.useMode(InputMode::Desktop);
        Vec2 p(num(0), num(1));
        in.addMouseMotion(p - in.mousePosition());
        in.setMousePosition(p);
    } else if (e.command == "click") {
        in.useMode(InputMode::Desktop);
        in.setMousePosition(Vec2(num(0), num(1)));
        in.setMouseButton(0, true);
        m_clicksToRelease.push_back(0);
    } else if (e.command == "key") {
        in.useMode(InputMode::Desktop);
        in.setKey(e.args[0], true);
        in.setKey(e.args[0], false);  // down this frame, up again after it
    } else if (e.command == "call") {
        Scene* scene = runtime.scene();
        if (!scene) return;
        const bool pathForm = callTakesPath(e.args[0]);
        const std::string where = m_file + ":" + std::to_string(e.line) + ": call";
        SceneObject* target = nullptr;
        const size_t typeAt = pathForm ? 1 : 0;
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
            const ComponentType* t = Registry::instance().find(type);
            scene->visit([&](SceneObject& o) {
                if (!target && o.activeInHierarchy())
                    if (Component* c = o.getComponent(*t); c && c->enabled()) target = &o;
            });
            if (!target) {
                log::warn("input", "{}: no active {} in the scene", where, type);
                return;
            }
        }
        invokeByName(*target, type, e.args[typeAt + 1], std::span<const std::string>(e.args).subspan(typeAt + 2), where);
    }
}

}  // namespace gloam
