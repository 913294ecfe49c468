#pragma once
// Timed input scripts: one event a line, "TIME COMMAND ARGS" (see usageText()). Events are
// applied in the input phase of the first frame whose run time has reached their time.

#include "platform/core/Types.h"

#include <string>
#include <vector>

namespace gloam {

class Runtime;

struct ScriptEvent {
    double time = 0;
    int line = 0;
    std::string command;
    std::vector<std::string> args;
    // The numbers of the line, read and checked when the script is parsed.
    float value = 0;        // axis
    Vec2 point{0.0f};       // mouse, click, touch
    int touchId = 0;        // touch
    std::string source;  // the line as written
};

class InputScript {
public:
    // Parses the text; false with "file:line: message" errors when any line is bad.
    bool parse(const std::string& text, const std::string& fileName, std::vector<std::string>& errors);
    bool load(const std::string& path, std::vector<std::string>& errors);

    // Applies every event that is due at the run's current (unscaled) time.
    void apply(Runtime& runtime);
    bool finished() const { return m_next >= m_events.size(); }
    const std::vector<ScriptEvent>& events() const { return m_events; }

private:
    void applyOne(Runtime& runtime, const ScriptEvent& e);
    std::vector<ScriptEvent> m_events;
    std::string m_file;  // for the place of a call that does not fit
    size_t m_next = 0;
    std::vector<int> m_clicksToRelease;  // mouse button released the frame after a click
};

}  // namespace gloam
