#pragma once
// A stand-in component with a field of every kind the loader reads, an operation with an
// int argument, one with an argument of every kind, and counters of its hooks. Registered at the bottom of SceneFileTest.cpp.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Template.h"

#include <string>
#include <vector>

namespace gloam::test {

enum class Mood { Calm, Alert, Hunting };
GLOAM_ENUM_NAMES(Mood, {"Calm", 0}, {"Alert", 1}, {"Hunting", 2})

struct Waypoint {
    Vec3 point{0.0f};
    float wait = 0;
    GLOAM_RECORD(Waypoint);
};

class TestProbe : public Component {
    GLOAM_COMPONENT(TestProbe)
public:
    int m_count = 7;
    float m_speed = 1.5f;
    bool m_flag = false;
    std::string m_label = "probe";
    Vec3 m_offset{0.0f};
    Quat m_turn{1, 0, 0, 0};
    Color m_tint;
    LayerMask m_mask;
    Mood m_mood = Mood::Calm;
    std::vector<int> m_ids;
    std::vector<Waypoint> m_route;
    Ref<SceneObject> m_target;
    Ref<TestProbe> m_partner;
    EventList m_onUse;
    Template* m_prefab = nullptr;

    // Run-time state.
    int m_hits = 0;
    int m_awakeCount = 0;
    int m_startCount = 0;
    std::vector<int> m_bumps;

    // Every awake of any probe, to see that a refused copy never woke.
    static inline int s_awakes = 0;

    void awake() override {
        ++m_awakeCount;
        ++s_awakes;
    }
    void start() override { ++m_startCount; }

    void Bump(int by) { m_bumps.push_back(by); }

    // What the last Configure call received.
    struct Configured {
        int calls = 0;
        int id = 0;
        float speed = 0;
        bool flag = false;
        std::string label;
        Mood mood = Mood::Calm;
        SceneObject* target = nullptr;
        TestProbe* partner = nullptr;
    } m_configured;
    void Configure(int id, float speed, bool flag, const std::string& label, Mood mood, SceneObject* target,
                   TestProbe* partner) {
        m_configured = {m_configured.calls + 1, id, speed, flag, label, mood, target, partner};
    }
};

}  // namespace gloam::test
