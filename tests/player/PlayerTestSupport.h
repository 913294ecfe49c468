#pragma once
// The player's test level (tests/fixtures/scenes/PlayerTestLevel.yaml, which places the
// shipped Player template) loaded into a headless run time, with the player's parts at hand
// and frame helpers that hold the virtual axes the way the devices do.

#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Image.h"
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gloam::test {

inline std::string playerLevelPath() { return std::string(GLOAM_TEST_FIXTURES) + "/scenes/PlayerTestLevel.yaml"; }

// One loaded test level.
struct PlayerLevel {
    static constexpr float kFrame = 1.0f / 60.0f;

    PlayerLevel() {
        std::vector<DocError> errors;
        loaded = runtime.scenes().loadNow(playerLevelPath(), &errors);
        for (const DocError& e : errors) problems += e.text() + "\n";
        if (!loaded) return;
        scene = runtime.scene();
        player = scene->findFirst<PlayerController>();
        if (!player) return;
        mover = player->getComponent<CharacterMover>();
        camera = player->cameraTransform.get();
        bob = player->cameraAnimation.get();
        body = player->m_TPS_Player.get();
        bar = player->m_staminaBar.get();
        runIndicator = player->m_runArrownImage.get();
        breath = player->m_breathAS.get();
        // Let the capsule settle on the floor.
        frames(20);
    }
    bool ready() const { return loaded && player && mover && camera && bob && body && bar && runIndicator && breath; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // A press that has gone down in exactly the next frame.
    void tap(const char* button) {
        runtime.input().tapButton(button);
        frames(1);
    }
    void axis(const char* name, float value) { runtime.input().setAxis(name, value); }

    Vec3 position() const { return player->transform().position(); }
    // Moves the body: the capsule follows its transform at the next physics step.
    void teleport(Vec3 p) { player->transform().setPosition(p); }

    // Names of the clips played as one-shots over the player's own emitter, as of the last frame.
    std::vector<std::string> stepsHeard() const {
        std::vector<std::string> names;
        for (const Voice& v : AudioWorld::of(*scene)->voices())
            if (v.kind == VoiceKind::EmitterOneShot && v.emitter == player->AS.handle()) names.push_back(v.clip->name());
        return names;
    }

    Runtime runtime;
    bool loaded = false;
    std::string problems;
    Scene* scene = nullptr;
    PlayerController* player = nullptr;
    CharacterMover* mover = nullptr;
    Transform* camera = nullptr;
    ClipAnimator* bob = nullptr;
    StateAnimator* body = nullptr;
    Image* bar = nullptr;
    SceneObject* runIndicator = nullptr;
    SoundEmitter* breath = nullptr;
};

class PlayerLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        level = std::make_unique<PlayerLevel>();
        ASSERT_TRUE(level->ready()) << level->problems;
    }
    // A fresh level, for one row of a table.
    PlayerLevel& reload() {
        level = std::make_unique<PlayerLevel>();
        EXPECT_TRUE(level->ready()) << level->problems;
        return *level;
    }
    std::unique_ptr<PlayerLevel> level;
};

}  // namespace gloam::test
