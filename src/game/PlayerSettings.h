#pragma once
// The settings players look for beyond the volume and the look sensitivity, kept in the
// settings store under keys of our own beside the game's ("gloam." and a name):
//
//   "gloam.brightness"   float 1..2.5   the 3-D view's gamma (the run time reads it too)
//   "gloam.fieldOfView"  float 50..90   the player's camera, vertical degrees
//   "gloam.headBob"      int 0/1        the eye bobs as the player walks
//   "gloam.invertLook"   int 0/1        moving the mouse or stick up looks down
//   "gloam.subtitles"    int 0/1        captions for the sounds that tell of danger
//   "gloam.frameCap"     int            frames a second at most, 10..1000, or 0 for none:
//                                       the run time's own (DisplaySettings), which the
//                                       window reads when it opens
//
// A missing key gives the default; a stored value out of range is brought into it and
// one that is no number replaced by the default, each with a log line. The panels of the
// menu and of the pause read, change, store and apply them through this record.

#include "platform/app/DisplaySettings.h"

#include <array>
#include <string_view>

namespace gloam {

class Runtime;
class Scene;
class SettingsStore;

struct PlayerSettings {
    static constexpr std::string_view kFieldOfViewKey = "gloam.fieldOfView";
    static constexpr std::string_view kHeadBobKey = "gloam.headBob";
    static constexpr std::string_view kInvertLookKey = "gloam.invertLook";
    static constexpr std::string_view kSubtitlesKey = "gloam.subtitles";
    static constexpr std::string_view kFrameCapKey = DisplaySettings::kFrameCapKey;

    static constexpr float kMinFieldOfView = 50.0f;
    static constexpr float kMaxFieldOfView = 90.0f;
    static constexpr float kDefaultFieldOfView = 65.0f;  // the player's camera as placed
    static constexpr int kDefaultFrameCap = DisplaySettings::kDefaultFrameCap;
    static constexpr int kMinFrameCap = DisplaySettings::kMinFrameCap;
    static constexpr int kMaxFrameCap = DisplaySettings::kMaxFrameCap;
    // The caps a panel offers, in its order; 0 is none.
    static constexpr std::array<int, 5> kFrameCapChoices{30, 60, 120, 144, 0};

    float brightness;  // Brightness::kDefault
    float fieldOfView = kDefaultFieldOfView;
    bool headBob = true;
    bool invertLook = false;
    bool subtitles = false;
    int frameCap = kDefaultFrameCap;

    PlayerSettings();

    static PlayerSettings read(const SettingsStore& store);
    // Every value, in one transaction.
    void write(SettingsStore& store) const;
    // To the run time (brightness) and to the playing scene: every player's look and
    // head-bob and its camera's field of view, and whether the subtitles show.
    void apply(Runtime& runtime) const;
    void apply(Runtime& runtime, Scene& scene) const;

    // Values as stored: each kept inside its range.
    static float usableFieldOfView(float degrees);
    static int usableFrameCap(int framesPerSecond);
    // The place of a cap among kFrameCapChoices; a cap that is none of them gives the
    // nearest choice.
    static int frameCapChoice(int framesPerSecond);
};

}  // namespace gloam
