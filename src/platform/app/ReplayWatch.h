#pragma once
// Watching a stretch of the game again (WATCH after a catch). The run's own recording is
// replayed in a run time of its own: its settings store is a copy in memory, it records
// nothing and keeps no file, so nothing it does reaches the game that asked. The frames
// before the stretch are simulated as fast as they go without drawing; the stretch itself
// plays at the pace it was played, drawn through a camera of the watch's own (the game's
// cameras and its interface left out): first circling behind and above one object (the
// player), then for the last seconds from another's pose (the monster's eyes), with a
// caption over it. A key, a click or a tap ends it early. Without a window the stretch is
// only simulated; every shown frame is still reported.

#include "platform/core/Types.h"
#include "platform/core/WatchRequest.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gloam {

class WindowBackend;

// The camera circles the player this far out and this high above its origin (the middle
// of the body: a little over the head, under a corridor's ceiling), turning this fast.
inline constexpr float kOrbitDistance = 3.2f;
inline constexpr float kOrbitHeight = 1.4f;
inline constexpr float kOrbitDegreesPerSecond = 12.0f;

struct WatchShot {
    enum class View { Orbit, Eyes };
    View view = View::Orbit;
    uint64_t frame = 0;
    Vec3 camera{0.0f};   // where the watch's camera stands
    Vec3 forward{0.0f};  // where it looks
    Vec3 subject{0.0f};  // the circled object
    Vec3 eyes{0.0f};     // the object whose eyes end the stretch
};

struct WatchResult {
    bool played = false;
    bool skipped = false;
    uint64_t firstFrame = 0;  // the first frame of the stretch
    uint64_t eyesFrame = 0;   // the first seen through the eyes
    uint64_t lastFrame = 0;
    uint64_t rewoundFrames = 0;  // simulated before the stretch, without drawing
    double rewindSeconds = 0;    // the wall-clock time that took
    uint64_t shownFrames = 0;
};

struct WatchOptions {
    WindowBackend* window = nullptr;  // none: only simulated
    std::string dataDir;              // where the services read their settings; nothing is written
    std::string screenshotStem;       // with a window: STEM-orbit.png and STEM-eyes.png of the views
    std::function<void(const WatchShot&)> onShot;  // hears of every shown frame
};

// Plays the request from the text of a recording.
WatchResult watchAgain(const std::string& recording, const WatchRequest& request, const WatchOptions& options);

}  // namespace gloam
