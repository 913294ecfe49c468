#pragma once
// A navigation agent: moves its own object over the scene's navigation mesh toward a
// destination, steering round walls, obstacles and other agents (DetourCrowd), and turns
// the object toward where it goes at `angularSpeed` degrees per second.
//
// The agent itself measures the distance left along its path and comes to rest once it
// is within `stoppingDistance`; with `autoBraking` it slows down at `acceleration` so as
// to stop there, without it runs at full speed until it gets there. A disabled agent
// leaves the crowd: it neither moves nor takes destinations (setDestination is refused
// with a log line). Moving the object from outside (setting its position) teleports the
// agent to the nearest point of the mesh; its path is planned again from there.
//
// Agents move after the frame ticks, by the scaled frame time: a paused game moves none.
// Bad field values (NaN, negative, huge) are logged once and replaced for the crowd.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <cstdint>

namespace gloam {

class NavigationWorld;

class NavAgent : public Component {
    GLOAM_COMPONENT(NavAgent)
public:
    static constexpr float kDefaultSpeed = 3.5f;
    static constexpr float kDefaultAcceleration = 8.0f;
    static constexpr float kDefaultAngularSpeed = 120.0f;
    static constexpr float kDefaultRadius = 0.4f;
    static constexpr float kDefaultHeight = 2.0f;

    float speed = kDefaultSpeed;                // top speed, m/s
    float acceleration = kDefaultAcceleration;  // m/s², also the braking rate
    float angularSpeed = kDefaultAngularSpeed;  // degrees per second
    float stoppingDistance = 0.0f;              // comes to rest this far from the end of its path
    float radius = kDefaultRadius;
    float height = kDefaultHeight;
    bool autoBraking = true;

    ~NavAgent() override;
    void onEnable() override;
    void onDisable() override;

    // Plans a path to the mesh point nearest `target`. False, with a log line, when the
    // agent is disabled, the scene has no mesh, or nothing of the mesh is near `target`.
    bool setDestination(Vec3 target);
    // The last destination accepted.
    Vec3 destination() const { return m_destination; }
    Vec3 velocity() const { return m_velocity; }
    // Along the path to its end (a partial path ends where the mesh lets it); while the
    // path is still being planned, the straight distance. 0 without a destination.
    float remainingDistance() const { return m_remainingDistance; }
    bool pathPending() const { return m_pathPending; }
    bool hasPath() const { return m_hasPath; }
    // A stopped agent keeps its path and brakes to rest; resume() goes on along it.
    bool isStopped() const { return m_stopped; }
    void stop();
    void resume();
    void resetPath();
    // Puts the agent (and its object) at the mesh point nearest `position`. False, with a
    // log line, when it is disabled or nothing of the mesh is near.
    bool warp(Vec3 position);
    // True while the agent stands on the mesh (is in the crowd).
    bool isOnNavMesh() const { return m_crowdIndex >= 0; }

private:
    friend class NavigationWorld;
    enum class Phase : uint8_t {
        None,       // no path: stands
        Following,  // along the crowd's path (or waiting for it)
        Approach,   // the last straight stretch, steered by the agent itself
        Arrived,    // within the stopping distance; brakes to rest
    };

    NavigationWorld* world() const;

    // State shown in the state dump.
    Vec3 m_destination{0.0f};
    Vec3 m_velocity{0.0f};
    float m_remainingDistance = 0;
    bool m_pathPending = false;
    bool m_hasPath = false;
    bool m_stopped = false;

    // Crowd bookkeeping, kept by the NavigationWorld.
    int m_crowdIndex = -1;
    bool m_registered = false;
    Phase m_phase = Phase::None;
    Vec3 m_goal{0.0f};          // the end of the path on the mesh
    uint32_t m_goalRef = 0;     // its polygon
    Vec3 m_seenPosition{0.0f};  // the object's position as the agent last left or took it
    uint64_t m_seenVersion = 0;
    uint8_t m_warnedFields = 0;  // one bit per field already reported bad
    bool m_warnedNoMesh = false;
    bool m_warnedOffMesh = false;
    bool m_warnedNoPath = false;
};

}  // namespace gloam
