#pragma once
// The brightness of the 3-D view: a gamma exponent the drawing applies to every colour of
// the world it draws, before any image effect (the interface is never touched). 1 leaves
// the picture as lit; more lifts the dark parts far more than the bright ones, so a dark
// level stays dark but its walls and doorways can be told apart.
//
// The run time keeps it in the settings store under a key of its own, read once when the
// store opens; the settings panels change it while the game runs.

#include <string_view>

namespace gloam {

class SettingsStore;

struct Brightness {
    static constexpr std::string_view kKey = "gloam.brightness";  // float
    static constexpr float kMin = 1.0f;
    static constexpr float kMax = 2.5f;
    // Where a first-time player can find the way through an unlit corridor of Floor1 and
    // the lamps still make the pools of light it is played by.
    static constexpr float kDefault = 1.4f;

    // The stored brightness, or the default when none is stored; a value out of range is
    // brought into it and one that is no number replaced by the default, each with a log line.
    static float read(const SettingsStore& store);
    // `gamma` inside kMin..kMax; NaN gives the default.
    static float usable(float gamma);
};

}  // namespace gloam
