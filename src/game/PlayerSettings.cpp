/*
 * Moves the player's settings between the settings store, a plain record and the running game.
 * read fills a record, write puts it back with its numbers held to their limits, and apply hands
 * it to the run time and to the players and subtitles of a scene. The frame cap is the exception:
 * it is read and written here, but apply leaves it alone.
 */
#include "game/PlayerSettings.h"

#include "game/Subtitles.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Brightness.h"
#include "platform/render/Camera.h"
#include "platform/settings/SettingsStore.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gloam {
namespace {

float readRangedFloat(const SettingsStore& store, std::string_view key, float def, float low, float high) {
    if (!store.hasKey(key)) return def;
    const float stored = store.getFloat(key, def);
    // Checked before the clamp, because NaN compares false with both limits and would pass through
    // it. An infinity also gives the default, not the nearer limit.
    if (!std::isfinite(stored)) {
        log::warn("settings", "\"{}\" = {} is no number; using {}", key, stored, def);
        return def;
    }
    const float v = std::clamp(stored, low, high);
    if (v != stored) log::warn("settings", "\"{}\" = {} is outside {}..{}; using {}", key, stored, low, high, v);
    return v;
}

// Any number other than 0 counts as on: a stored 2 gives true and a warning.
bool readSwitch(const SettingsStore& store, std::string_view key, bool def) {
    if (!store.hasKey(key)) return def;
    const int v = store.getInt(key, def ? 1 : 0);
    if (v != 0 && v != 1) log::warn("settings", "\"{}\" = {} is neither 0 nor 1; taken as {}", key, v, v != 0 ? 1 : 0);
    return v != 0;
}

}  // namespace

PlayerSettings::PlayerSettings() : brightness(Brightness::kDefault) {}

float PlayerSettings::usableFieldOfView(float degrees) {
    return std::isfinite(degrees) ? std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView) : kDefaultFieldOfView;
}

// 0 means no cap and must skip the clamp, which would turn it into kMinFrameCap.
int PlayerSettings::usableFrameCap(int framesPerSecond) {
    return framesPerSecond == 0 ? 0 : std::clamp(framesPerSecond, kMinFrameCap, kMaxFrameCap);
}

// A cap of 100 gives place 2, since 120 is 20 away and 60 is 40. On a tie the earlier choice
// stays: 45 gives 30, at place 0.
int PlayerSettings::frameCapChoice(int framesPerSecond) {
    int best = 0;
    for (size_t i = 0; i < kFrameCapChoices.size(); ++i) {
        const int c = kFrameCapChoices[i];
        if (c == framesPerSecond) return static_cast<int>(i);
        // No cap is nearest to the highest caps.
        const auto distance = [&](int choice) { return std::abs((choice == 0 ? kMaxFrameCap : choice) - framesPerSecond); };
        if (framesPerSecond != 0 && distance(c) < distance(kFrameCapChoices[static_cast<size_t>(best)])) best = static_cast<int>(i);
    }
    return framesPerSecond == 0 ? static_cast<int>(kFrameCapChoices.size()) - 1 : best;
}

PlayerSettings PlayerSettings::read(const SettingsStore& store) {
    PlayerSettings s;
    s.brightness = Brightness::read(store);
    s.fieldOfView = readRangedFloat(store, kFieldOfViewKey, kDefaultFieldOfView, kMinFieldOfView, kMaxFieldOfView);
    s.headBob = readSwitch(store, kHeadBobKey, true);
    s.invertLook = readSwitch(store, kInvertLookKey, false);
    s.subtitles = readSwitch(store, kSubtitlesKey, false);
    // Left to DisplaySettings, so that the panels and the window agree on the cap.
    s.frameCap = DisplaySettings::read(store).frameCap;
    return s;
}

// The fields are public and may hold anything, so the numbers go through the usable functions
// again before they are stored.
void PlayerSettings::write(SettingsStore& store) const {
    store.setBatch({{Brightness::kKey, Brightness::usable(brightness)},
                    {kFieldOfViewKey, usableFieldOfView(fieldOfView)},
                    {kHeadBobKey, headBob ? 1 : 0},
                    {kInvertLookKey, invertLook ? 1 : 0},
                    {kSubtitlesKey, subtitles ? 1 : 0},
                    {kFrameCapKey, usableFrameCap(frameCap)}});
}

void PlayerSettings::apply(Runtime& runtime) const {
    runtime.setDisplayGamma(brightness);
    // With no scene playing, the brightness alone takes effect.
    if (Scene* scene = runtime.scene()) apply(runtime, *scene);
}

void PlayerSettings::apply(Runtime& runtime, Scene& scene) const {
    runtime.setDisplayGamma(brightness);
    const float fov = usableFieldOfView(fieldOfView);
    std::vector<PlayerController*> players;
    scene.findAll(players, true);
    for (PlayerController* p : players) {
        p->invertLook = invertLook;
        p->headBob = headBob;
        // The camera below the player's own head; the security and monster cameras keep theirs.
        if (Transform* head = p->cameraTransform.get())
            if (Camera* camera = head->sceneObject().getComponentInChildren<Camera>(true)) camera->fieldOfView = fov;
    }
    std::vector<Subtitles*> subtitles;
    scene.findAll(subtitles, true);
    for (Subtitles* s : subtitles) s->setShown(this->subtitles);
}

}  // namespace gloam
