#pragma once
// Runs the service components in small inline scenes on the real run time, headless, with
// the local services; the shipped templates (the room's NetPlayer) are found under the
// source tree's assets.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace gloam::test {

inline constexpr float kFrame = 1.0f / 60.0f;

inline void loadText(Runtime& runtime, const std::string& yaml, const std::string& name = "Inline") {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(yaml, name, &errors)) << (errors.empty() ? name : errors.front().text());
}

// Whole frames of game time.
inline void run(Runtime& runtime, float seconds) {
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) runtime.step(kFrame);
}

template <class T>
int countInScene(Runtime& runtime) {
    return runtime.scene() ? static_cast<int>(runtime.scene()->findAll<T>().size()) : 0;
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
        log::clearRecent();
    }
    void TearDown() override { unsetenv("GLOAM_ASSETS"); }

    ServiceSettings& settings() { return runtime.services().settings(); }
    static int logged(const std::string& line) { return log::countOf(line); }
    static bool loggedPart(const std::string& fragment) {
        for (const std::string& l : log::recent())
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }

    Runtime runtime;
};

}  // namespace gloam::test
