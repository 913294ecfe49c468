#pragma once
// The game controller's test level (tests/fixtures/scenes/GameTestLevel.yaml, which places
// the shipped player and monster templates) loaded into a headless run time with a fresh
// in-memory settings store, plus helpers to reach its parts and step its frames.

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace gloam::test {

inline std::string gameLevelPath() { return std::string(GLOAM_TEST_FIXTURES) + "/scenes/GameTestLevel.yaml"; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameLevel {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Loads the level after `prepare` has written the settings store (or set the time
    // scale); `edit` may change the scene text first.
    explicit GameLevel(const std::function<void(Runtime&)>& prepare = {},
                       const std::function<void(std::string&)>& edit = {}) {
        log::clearRecent();
        if (prepare) prepare(runtime);
        std::string text = readFile(gameLevelPath());
        if (edit) edit(text);
        std::vector<DocError> errors;
        loaded = runtime.scenes().loadFromText(text, "GameTestLevel", &errors);
        for (const DocError& e : errors) problems += e.text() + "\n";
        if (!loaded) return;
        scene = runtime.scene();
        game = scene->findFirst<GameControll>();
        player = scene->findFirst<PlayerController>(true);
    }
    bool ready() const { return loaded && game && player; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    SceneObject& object(const std::string& path) const {
        SceneObject* o = scene->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool active(const std::string& path) const { return object(path).activeInHierarchy(); }
    Enemy& monster(const std::string& name) const { return *object("Monsters/" + name).getComponent<Enemy>(); }

    // Names of the monsters in the controller's list, in order.
    std::vector<std::string> chosen() const {
        std::vector<std::string> names;
        for (const Ref<Enemy>& e : game->enemy) names.push_back(e ? e->sceneObject().name() : "(gone)");
        return names;
    }

    // A field of the controller's own run-time state, read through its registration (as
    // the state dump reads it).
    template <class T>
    T state(const char* field) const {
        const FieldInfo* f = GameControll::staticType().field(field);
        EXPECT_NE(f, nullptr) << field;
        return f ? *static_cast<const T*>(f->address(static_cast<Component*>(game))) : T{};
    }

    Runtime runtime;
    Scene* scene = nullptr;
    GameControll* game = nullptr;
    PlayerController* player = nullptr;
    bool loaded = false;
    std::string problems;
};

}  // namespace gloam::test
