#pragma once
// The game asks to watch a stretch of its own run again, as the run's recording replays
// it: the seconds before a frame, first from a camera circling one object, then for the
// last seconds through the eyes of another. The application plays it after the frame in
// which it was asked for, in a run of its own that shares nothing with the game's (its
// settings store is a copy in memory), and then the game goes on where it was.

#include <cstdint>
#include <string>

namespace gloam {

struct WatchRequest {
    uint64_t frame = 0;          // the frame the stretch is anchored at (a catch)
    float secondsBefore = 20.0f;  // shown from this long before `frame`
    float secondsAfter = 1.0f;    // and up to this long after it
    float eyesSeconds = 5.0f;     // the last seconds shown through `eyes`
    std::string subject;          // path of the object the camera circles (the player)
    std::string eyes;             // path of the object whose pose is the last view
    std::string eyesBody;         // path of an object left out of that view (the monster's own figure)
    std::string caption;          // the line shown over the view
    std::string rewinding;        // shown while the game before the stretch is simulated
};

}  // namespace gloam
