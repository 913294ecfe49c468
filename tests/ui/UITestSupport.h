#pragma once
// A scene with canvases built in code, stand-in components that record pointer events,
// and a one-frame step that feeds input first.

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {

struct PointerRecord {
    std::string hook;
    int pointerId = 0;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    std::string hovered;  // name of the element under the pointer, "" over none
};

// Handles all four pointer hooks and records them.
class PointerProbe : public Component {
    GLOAM_COMPONENT(PointerProbe)
public:
    std::vector<PointerRecord> events;
    void onPointerDown(const PointerEvent& e) override { record("down", e); }
    void onDrag(const PointerEvent& e) override { record("drag", e); }
    void onEndDrag(const PointerEvent& e) override { record("endDrag", e); }
    void onPointerUp(const PointerEvent& e) override { record("up", e); }
    std::vector<std::string> hooks() const;
    void record(const char* hook, const PointerEvent& e);
};

// Handles only drags (as an inventory icon does).
class DragProbe : public Component {
    GLOAM_COMPONENT(DragProbe)
public:
    std::vector<std::string> hooks;
    void onDrag(const PointerEvent&) override { hooks.push_back("drag"); }
    void onEndDrag(const PointerEvent&) override { hooks.push_back("endDrag"); }
};

// Counts calls of its operation, the target of event lists.
class CallCounter : public Component {
    GLOAM_COMPONENT(CallCounter)
public:
    int calls = 0;
    void Bump() { ++calls; }
};

// An event list with one call of `operation` on the component's object.
EventList callOf(Component& target, const char* operation);

class UITest : public ::testing::Test {
protected:
    void TearDown() override { UIEventSystem::setMouseIsFinger(false); }

    void setScreen(float w, float h) { runtime.input().setScreenSize(Vec2(w, h)); }
    Canvas& canvas(const char* name, int sortOrder = 0);
    // An element with a UIRect (and an image catching pointers unless told otherwise).
    UIRect& element(const char* name, SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                    Vec2 anchoredPosition, Vec2 sizeDelta, bool withImage = true);
    // A centred square element of `size` units at `position` from the parent's centre.
    UIRect& box(const char* name, SceneObject& parent, Vec2 position, float size, bool withImage = true) {
        return element(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), position, Vec2(size), withImage);
    }
    void frame() { runtime.step(1.0f / 60); }
    UIEventSystem& events() { return *UIEventSystem::of(scene); }

    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("ui");
};

}  // namespace gloam::test
