#pragma once
// The recording of one run of the game, and its replay. A run is repeatable from its seed,
// its start scene, the settings store as it stood, the time of every frame and the input
// model as it stood after the input phase of every frame: the recorder keeps exactly that
// (the input as changes from the frame before, so a quiet frame costs nothing), and the
// replay puts it back frame by frame in place of the devices and the script.
//
// The file is text, one fact a line:
//   gloam-replay 1
//   seed N / scene "NAME" / touch 0|1 / windowed 0|1 / frames N
//   setting "KEY" int|float|string VALUE      the store before the first scene loaded
//   script "LINE"                             a call line of the input script, as written
//   dt SECONDS COUNT                          COUNT frames of that frame time, in order
//   input                                     then the input changes, frame by frame:
//   f FRAME                                   frame 0 is the model before the first scene
//   A "NAME" V ...  a I V                     the axes (all, when the list changed; else one)
//   B "NAME" FLAGS ...  b I FLAGS             buttons (held, down, up, release after frame)
//   K ... k ...                               keys, as the buttons
//   T ID PHASE X Y DX DY ...                  the touches of the frame (all)
//   m X Y DX DY / mb 9 FLAGS / o LOCK MODE PIN CHANGES FOCUS W H
//   end

#include "platform/input/Input.h"
#include "platform/settings/SettingsStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gloam {

class Runtime;
class InputScript;

struct RecordingHeader {
    uint64_t seed = 1;
    std::string scene;
    bool touch = false;     // the touch mode was pinned (--touch)
    bool windowed = false;  // played in a window (the mouse acted as a finger with touch)
};

class GameRecorder {
public:
    GameRecorder();
    // Before the first scene loads: the store, the call lines of the script, the input model.
    void begin(Runtime& runtime, const RecordingHeader& header, const InputScript* script);
    // In the input phase of every frame, after the devices and the script have spoken.
    void recordFrame(Runtime& runtime);
    uint64_t frames() const { return m_frames; }
    std::string text() const;
    // Written whole to a file beside it first, then moved over `path`, so a crash mid-write
    // never leaves half a recording. False after a log line.
    bool save(const std::string& path) const;

private:
    void writeChanges(int64_t frame, const Input::State& now, const Input::State& before);

    RecordingHeader m_header;
    std::vector<SettingsStore::Entry> m_settings;
    std::vector<std::string> m_scriptCalls;
    std::vector<std::pair<float, uint64_t>> m_frameTimes;  // runs of equal frame times
    std::string m_input;
    Input::State m_last;
    Input::State m_now;
    uint64_t m_frames = 0;
};

class GameReplay {
public:
    GameReplay();
    ~GameReplay();
    // False with "file:line: message" errors when the file is not a recording.
    bool load(const std::string& path, std::vector<std::string>& errors);
    bool parse(const std::string& text, const std::string& fileName, std::vector<std::string>& errors);

    const RecordingHeader& header() const { return m_header; }
    uint64_t frames() const { return m_frames; }
    // The frame time of the next frame, in order from the first.
    float nextFrameTime();
    // The frame times of frames 1..frame summed.
    double secondsThrough(uint64_t frame) const;
    // The first frame by whose end `seconds` have passed: 0 for no time, frames() when
    // they never pass.
    uint64_t frameReaching(double seconds) const;
    // The text the recording was read from.
    const std::string& source() const { return m_source; }
    // Puts the store as it stood, and the input model of frame 0, into a fresh run time.
    void prepare(Runtime& runtime) const;
    // The input phase of the frame being stepped: the recorded model and the script's calls.
    void applyFrame(Runtime& runtime);

private:
    struct Change {
        int line = 0;
        std::vector<std::string> words;
    };
    // False when the words do not fit the state (an index past its list, a bad number).
    static bool applyChange(const std::vector<std::string>& words, Input::State& state);

    RecordingHeader m_header;
    std::vector<SettingsStore::Entry> m_settings;
    std::string m_scriptText;
    std::vector<std::pair<float, uint64_t>> m_frameTimes;
    size_t m_timeRun = 0;
    uint64_t m_timeUsed = 0;  // frames of m_frameTimes[m_timeRun] already given
    // The input changes, grouped by frame: m_frameAt[i] indexes m_changes where frame
    // m_frameOf[i] begins.
    std::vector<Change> m_changes;
    std::vector<int64_t> m_frameOf;
    std::vector<size_t> m_frameAt;
    size_t m_nextFrame = 0;
    Input::State m_state;
    std::unique_ptr<InputScript> m_calls;
    uint64_t m_frames = 0;
    std::string m_file;
    std::string m_source;
};

}  // namespace gloam
