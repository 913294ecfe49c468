#pragma once
// Runs the menu and scene-flow components in real scenes from tests/fixtures/menu (the
// in-memory settings store of a Runtime without a data folder), with small helpers to
// step time and read the interface.

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {

// The target of event lists: counts the calls of each of its operations.
class EventTally : public Component {
    GLOAM_COMPONENT(EventTally)
public:
    int interacts = 0;
    int saves = 0;
    void Interact() { ++interacts; }
    void Save() { ++saves; }
};

class MenuTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    SettingsStore& store() { return runtime.settings(); }
    Scene& scene() { return *runtime.scene(); }
    std::string sceneName() { return runtime.scene() ? runtime.scene()->name() : std::string(); }

    // Loads a scene of the fixtures (or one written inline) now, outside a frame.
    void load(const std::string& name);
    void loadText(const std::string& yaml, const std::string& name = "Inline");

    void frames(int n);
    // Whole frames until `seconds` of real time have passed.
    void run(float seconds);

    SceneObject& object(const std::string& path);
    const std::string& text(const std::string& path);
    // The object's own active flag (windows hide whole branches of the menu).
    bool shown(const std::string& path) { return object(path).activeSelf(); }
    // Whether a log line holding this text was written since the test began.
    static bool logged(const std::string& fragment);

    Runtime runtime;
};

}  // namespace gloam::test
