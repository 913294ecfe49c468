#pragma once
// The monster's test room (fixtures/scenes/EnemyRoom.yaml, or another room a test names)
// loaded into a fresh run time, with the monster, its agent and the player at hand.

#include "enemy/Enemy.h"
#include "player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr const char* kDeathLine = "YOUDIEEEEEEEEE";

inline std::string enemyFixture(const char* name) { return std::string(GLOAM_TEST_FIXTURES) + "/scenes/" + name + ".yaml"; }

class EnemyRoomTest : public ::testing::Test {
protected:
    // The open lane, the lane behind the wall and the lane behind the pane (see the fixture).
    static constexpr float kOpenLane = -8.0f;
    static constexpr float kWallLane = 0.0f;
    static constexpr float kPaneLane = 8.0f;
    // Inside the closed closet: nobody outside sees it, and nobody reaches it.
    static constexpr Vec3 kCloset{10.0f, 1.0f, -10.0f};

    std::unique_ptr<Runtime> runtime;
    Scene* scene = nullptr;
    Enemy* enemy = nullptr;
    NavAgent* agent = nullptr;
    PlayerController* player = nullptr;

    void SetUp() override { load(); }
    virtual const char* room() const { return "EnemyRoom"; }

    void load() {
        log::clearRecent();  // log::countOf reads a ring of the last lines
        runtime = std::make_unique<Runtime>();
        std::vector<DocError> errors;
        const bool loaded = runtime->scenes().loadNow(enemyFixture(room()), &errors);
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
        ASSERT_TRUE(loaded);
        scene = runtime->scene();
        enemy = scene->findFirst<Enemy>();
        player = scene->findFirst<PlayerController>();
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(player, nullptr);
        agent = enemy->agent.get();
        ASSERT_NE(agent, nullptr);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->step(kFrame);
    }
    void run(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Steps until `done` holds, at most `seconds` of game time; false when it never did.
    template <class Pred>
    bool runUntil(Pred done, float seconds) {
        for (int i = static_cast<int>(seconds / kFrame); i > 0; --i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    Vec3 monsterPosition() const { return enemy->transform().position(); }
    // Puts the player at `p` and lets its capsule settle on the floor for one frame, with the
    // monster's frame tick held. Returns where it came to rest.
    Vec3 placePlayer(Vec3 p) {
        const bool ticking = enemy->enabled();
        enemy->setEnabled(false);
        player->transform().setPosition(p);
        step();
        enemy->setEnabled(ticking);
        return player->transform().position();
    }

    // Puts the monster at `p` facing +Z with its frame tick held, lets its agent settle on
    // the mesh, then lets it tick again.
    void placeMonster(Vec3 p) {
        enemy->setEnabled(false);
        agent->resetPath();
        enemy->transform().setPosition(p);
        enemy->transform().setRotation(Quat(1, 0, 0, 0));
        step(2);
        enemy->transform().setRotation(Quat(1, 0, 0, 0));
        enemy->setEnabled(true);
    }
};

}  // namespace gloam::test
