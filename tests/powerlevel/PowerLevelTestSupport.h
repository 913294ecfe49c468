#pragma once
// A headless run time for the power level's components: small scenes written inline in
// each test, whole frames of 1/60 s, and readers for objects, components and log lines.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Document.h"
#include "platform/scene/EventList.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gloam::test {

class PowerLevelTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override { log::clearRecent(); }

    // Loads the scene now; a file the loader refuses fails the test.
    void load(const std::string& yaml, const std::string& name = "Power") {
        std::vector<DocError> errors;
        const bool loaded = runtime.scenes().loadFromText(yaml, name, &errors);
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
        ASSERT_TRUE(loaded);
        m_firstFrame = true;
    }
    Scene& scene() { return *runtime.scene(); }
    SettingsStore& store() { return runtime.settings(); }
    // Game seconds since the scene's first frame, in which the components' start hooks run
    // and from which their routines count.
    double now() { return runtime.time().time - m_startTime; }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            runtime.step(kFrame);
            if (m_firstFrame) {
                m_startTime = runtime.time().time;
                m_firstFrame = false;
            }
        }
    }
    // Whole frames until `seconds` of game time have passed since the first frame: a wait
    // of that length, started in the first frame, has just ended. until(t - kFrame) is the
    // frame before.
    void until(double seconds) {
        if (m_firstFrame) frames(1);
        while (now() < seconds - 1e-6) frames(1);
    }
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

    SceneObject& object(std::string_view path) {
        SceneObject* o = scene().findByPath(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    bool active(std::string_view path) { return object(path).activeInHierarchy(); }
    template <class T>
    T& component(std::string_view path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(path));
        return *c;
    }
    // Calls an operation as a scene event does: an empty reference stops it with a log line.
    void call(std::string_view path, std::string_view type, std::string_view operation) {
        EXPECT_TRUE(invokeByName(object(path), type, operation, nullptr)) << type << "." << operation;
    }
    void call(std::string_view path, std::string_view type, std::string_view operation, const std::string& arg) {
        EXPECT_TRUE(invokeByName(object(path), type, operation, &arg)) << type << "." << operation << " " << arg;
    }
    // Loads a shipped scene by name now; a refused file fails the test.
    void loadScene(const std::string& name) {
        std::vector<DocError> errors;
        const bool loaded = runtime.scenes().loadNow(name, &errors);
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
        ASSERT_TRUE(loaded) << name;
        m_firstFrame = true;
    }
    static int linesWith(std::string_view text) {
        int n = 0;
        for (const std::string& l : log::recent()) n += l.find(text) != std::string::npos;
        return n;
    }

    Runtime runtime;

private:
    double m_startTime = 0;
    bool m_firstFrame = true;
};

}  // namespace gloam::test
