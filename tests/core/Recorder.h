#pragma once
// Stand-in components that record their hook calls, for the run-time tests.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam::test {

// Every hook call of every Recorder, in order: "name.hook".
std::vector<std::string>& hookLog();

class Recorder : public Component {
    GLOAM_COMPONENT(Recorder)
public:
    std::string label;
    int updates = 0;
    Ref<SceneObject> other;

    void awake() override { record("awake"); }
    void onEnable() override { record("onEnable"); }
    void onDisable() override { record("onDisable"); }
    void start() override { record("start"); }
    void update() override {
        ++updates;
        record("update");
    }
    void onDestroy() override { record("onDestroy"); }
    // Uses `other`: throws when it is empty.
    void TouchOther() { other->setName(other->name() + "!"); }
    void record(const char* hook) { hookLog().push_back((label.empty() ? sceneObject().name() : label) + "." + hook); }
};

// A component with routines, for the routine tests.
class Waiter : public Component {
    GLOAM_COMPONENT(Waiter)
public:
    std::vector<std::string> steps;
    Ref<SceneObject> target;
    bool flag = false;

    Routine WaitSeconds(float s) {
        steps.push_back("begin");
        co_await wait(s);
        steps.push_back("after-wait");
    }
    Routine FrameByFrame(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back("frame" + std::to_string(i));
            co_await nextFrame();
        }
        steps.push_back("done");
    }
    Routine UntilFlag() {
        co_await until([this] { return flag; });
        steps.push_back("flag");
    }
    Routine UsesTarget() {
        steps.push_back("before");
        co_await nextFrame(2);
        target->setName("renamed");
        steps.push_back("after");
    }
};

}  // namespace gloam::test
