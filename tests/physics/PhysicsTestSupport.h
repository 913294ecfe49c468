#pragma once
// A small physics scene built in code, and a stand-in component that records the trigger
// and collision reports its object hears.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {

// Every report heard by every ReportLog, as "Object: line", for reports that outlive a scene.
std::vector<std::string>& allReports();

// Records "enter TAG", "stay TAG", "exit TAG" with the other collider's tag, and
// "collision NAME" with the other object's name and the collision itself.
class ReportLog : public Component {
    GLOAM_COMPONENT(ReportLog)
public:
    std::vector<std::string> lines;
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider& other) override { record("enter " + other.tag()); }
    void onTriggerStay(Collider& other) override { record("stay " + other.tag()); }
    void onTriggerExit(Collider& other) override { record("exit " + other.tag()); }
    void onCollisionEnter(const Collision& c) override {
        record("collision " + c.object->name());
        collisions.push_back(c);
    }
    void record(std::string line) {
        allReports().push_back(sceneObject().name() + ": " + line);
        lines.push_back(std::move(line));
    }
};

// Deactivates whatever enters its object's volume.
class HideOnEnter : public Component {
    GLOAM_COMPONENT(HideOnEnter)
public:
    void onTriggerEnter(Collider& other) override { other.sceneObject().setActive(false); }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        scene = &runtime.scenes().loadEmpty("physics");
        world = PhysicsWorld::of(*scene);
        ASSERT_NE(world, nullptr);
    }

    SceneObject& object(const std::string& name, Vec3 position, int layer = 0) {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(position);
        o.setLayer(layer);
        return o;
    }
    // Built inactive, so the collider enters the world with its fields already set (later
    // edits of shape fields wait for the next physics step).
    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
        SceneObject& o = scene->createObject(name);
        o.setActive(false);
        o.transform().setPosition(position);
        o.setLayer(layer);
        auto* b = o.addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        o.setActive(true);
        return *b;
    }
    SphereCollider& sphere(const std::string& name, Vec3 position, float radius, bool trigger = false) {
        SceneObject& o = scene->createObject(name);
        o.setActive(false);
        o.transform().setPosition(position);
        auto* s = o.addComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        o.setActive(true);
        return *s;
    }
    CharacterMover& mover(const std::string& name, Vec3 position) {
        SceneObject& o = scene->createObject(name);
        o.setTag("Player");
        o.transform().setPosition(position);
        return *o.addComponent<CharacterMover>();
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) runtime.step(dt);
    }

    Runtime runtime;
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

}  // namespace gloam::test
