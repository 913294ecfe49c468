#pragma once
// A fixture level of tests/fixtures/scenes loaded into a headless run time, with the
// scene text editable before the load, frame helpers, and what the tests look at: objects
// by path, actor colliders made in code and the one-shots that sound at points.

#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace gloam::test {

inline std::string fixtureScene(const std::string& name) { return std::string(GLOAM_TEST_FIXTURES) + "/scenes/" + name + ".yaml"; }

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first `from` in `text` by `to`; a test whose edit finds nothing fails.
inline void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the fixture has no '" << from << "'";
    text.replace(at, from.size(), to);
}

class FixtureLevel {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `prepare` runs on the fresh run time before the load (templates, settings); `edit`
    // changes the scene text first.
    explicit FixtureLevel(const std::string& name, const std::function<void(std::string&)>& edit = {},
                          const std::function<void(Runtime&)>& prepare = {}) {
        log::clearRecent();
        if (prepare) prepare(runtime);
        std::string text = readText(fixtureScene(name));
        if (edit) edit(text);
        std::vector<DocError> errors;
        loaded = runtime.scenes().loadFromText(text, name, &errors);
        for (const DocError& e : errors) problems += e.text() + "\n";
        if (loaded) scene = runtime.scene();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    SceneObject& object(const std::string& path) const {
        SceneObject* o = scene->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T>
    T& component(const std::string& path) const {
        T* c = object(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // A solid box standing for an actor (or anything else) with this tag.
    SceneObject& actor(const std::string& name, const std::string& tag, Vec3 position) {
        SceneObject& o = scene->createObject(name);
        o.setTag(tag);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>()->size = {0.6f, 1.8f, 0.6f};
        return o;
    }

    // How many one-shots of this clip sound at points now.
    int pointSounds(const std::string& clip) const {
        int n = 0;
        for (const Voice& v : AudioWorld::of(*scene)->voices())
            if (v.kind == VoiceKind::PointOneShot && v.clip && v.clip->name() == clip) ++n;
        return n;
    }

    static int logLines(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : log::recent()) n += line.find(fragment) != std::string::npos;
        return n;
    }

    Runtime runtime;
    Scene* scene = nullptr;
    bool loaded = false;
    std::string problems;
};

}  // namespace gloam::test
