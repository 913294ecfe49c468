/*
 * Checks how the scene manager swaps scenes: at once with loadNow, at the end of a frame with
 * loadScene, and over several frames with loadSceneAsync. Every test starts in FlowA, loaded from
 * the fixture folder that SetUp names in an environment variable. The tests then step the Runtime
 * and look at the current scene, the shared hook log and the recent log lines.
 */
#include "Recorder.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace gloam::test {
namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the load below, which finds its scene among these assets.
        setenv("GLOAM_ASSETS", GLOAM_TEST_FIXTURES, 1);
        hookLog().clear();
        ASSERT_TRUE(runtime.scenes().loadNow("FlowA"));
    }
    void TearDown() override { unsetenv("GLOAM_ASSETS"); }
    Runtime runtime;
};

TEST_F(SceneManagerTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndEndsEverythingOld) {
    runtime.step(1.0f / 60);
    Ref<SceneObject> oldObject(runtime.scene()->findObject("A"));
    ASSERT_TRUE(oldObject);
    runtime.setTimeScale(0.5f);
    ASSERT_TRUE(runtime.scenes().loadScene("FlowB"));
    EXPECT_EQ(runtime.scene()->name(), "FlowA") << "nothing changes before the end of the frame";
    runtime.step(1.0f / 60);
    EXPECT_EQ(runtime.scene()->name(), "FlowB");
    EXPECT_FALSE(oldObject);
    // The entry starts with the lower-case "a", not the object's name: record() uses the
    // component's label when it has one.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "a.onDestroy"), 1);
    EXPECT_FLOAT_EQ(runtime.timeScale(), 0.5f) << "the time scale outlasts a load";
}

TEST_F(SceneManagerTest, AnUnknownNameIsRefusedAndTheSceneStays) {
    EXPECT_FALSE(runtime.scenes().loadScene("NoSuchScene"));
    // A scene is asked for by its bare name; a path is refused even though it ends in a scene that
    // exists.
    EXPECT_FALSE(runtime.scenes().loadScene("../scenes/FlowB"));
    auto op = runtime.scenes().loadSceneAsync("NoSuchScene");
    // A refused load still hands back an operation, already finished and failed, so a caller
    // polling isDone does not wait forever.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    runtime.step(1.0f / 60);
    EXPECT_EQ(runtime.scene()->name(), "FlowA");
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressOverFramesThenSwaps) {
    auto op = runtime.scenes().loadSceneAsync("FlowB");
    std::vector<float> progress{op->progress()};
    int frames = 0;
    // The bound of 10 frames turns a load that never finishes into a failure instead of a hang.
    while (!op->isDone() && frames < 10) {
        runtime.step(1.0f / 60);
        ++frames;
        progress.push_back(op->progress());
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GE(frames, 2) << "an asynchronous load spans frames";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(runtime.scene()->name(), "FlowB");
}

TEST_F(SceneManagerTest, EveryLoadLogsHowLongItTook) {
    const auto loadLines = [](const std::string& scene) {
        // regex_match needs the whole line to fit; the leading ".*" takes in whatever the log puts
        // before the message.
        const std::regex line(".*scene '" + scene + "' loaded in [0-9]+ ms");
        int n = 0;
        for (const std::string& l : log::recent()) n += std::regex_match(l, line) ? 1 : 0;
        return n;
    };
    log::clearRecent();
    ASSERT_TRUE(runtime.scenes().loadNow("FlowB"));
    EXPECT_EQ(loadLines("FlowB"), 1) << "at once";
    ASSERT_TRUE(runtime.scenes().loadScene("FlowA"));
    runtime.step(1.0f / 60);
    EXPECT_EQ(loadLines("FlowA"), 1) << "at the end of a frame";
    auto op = runtime.scenes().loadSceneAsync("FlowB");
    for (int i = 0; i < 10 && !op->isDone(); ++i) runtime.step(1.0f / 60);
    // Two, because the line from the first FlowB load is still among the recent ones.
    EXPECT_EQ(loadLines("FlowB"), 2) << "over frames";
}

}  // namespace
}  // namespace gloam::test
