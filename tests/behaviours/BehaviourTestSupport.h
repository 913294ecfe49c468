#pragma once
// Scenes written inline and run headless on a fresh run time, with helpers to step time,
// press pointer buttons and find objects and components.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gloam::test {

class BehaviourTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override { log::clearRecent(); }

    void loadText(const std::string& yaml, const std::string& name = "Inline") {
        std::vector<DocError> errors;
        const bool loaded = runtime->scenes().loadFromText(yaml, name, &errors);
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
        ASSERT_TRUE(loaded);
    }

    Scene& scene() { return *runtime->scene(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) runtime->step(kFrame);
    }
    // Whole frames until about `seconds` of real time have passed.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }
    // Scaled game seconds since the scene started.
    double now() const { return runtime->time().time; }

    SceneObject& object(const std::string& path) {
        SceneObject* o = scene().findByPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(std::string("no ") + T::staticTypeName() + " on " + path);
        return *c;
    }

    // One frame with the pointer button going down in it, then released.
    void press(int button) {
        runtime->input().setMouseButton(button, true);
        frames(1);
        runtime->input().setMouseButton(button, false);
    }

    static int loggedCount(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : log::recent())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
};

}  // namespace gloam::test
