#include "platform/physics/CharacterMover.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/ColliderBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodecs.h"

#include <cmath>

namespace gloam {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
constexpr float kMaxSpeed = 1000.0f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// What one move needs to know, and what its sweeps found.
struct CharacterMover::Probe {
    PhysicsWorld* world;
    ColliderBody* self;
    float skin;
    float stepOffset;
    float minWalkableY;  // the up component of the flattest surface too steep to stand on
    float footY;         // the capsule's lowest point before the move
    bool startedGrounded;
    bool grounded = false;
    bool landedSteep = false;

    bool walkable(Vec3 normal) const { return normal.y >= minWalkableY; }
};

ColliderShape CharacterMover::shape() const {
    ColliderShape s;
    Vec3 scale;
    if (!beginShape(s, scale)) return s;
    if (!usableLength(height) || !usableLength(radius) || !(radius > 0)) {
        s.problem = "its radius must be above 0 and its height not negative, both finite and not huge";
        return s;
    }
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = 1;
    s.size = Vec3(radius * std::max(scale.x, scale.z), height * scale.y, 0);
    s.upright = true;
    return s;
}

ShapeFields CharacterMover::shapeFields() const { return {{height, radius, 0, 0}}; }

bool CharacterMover::simpleMove(Vec3 velocity) {
    const float dt = runtime().time().deltaTime;
    if (!(dt > 0)) return m_grounded;
    if (!finite(velocity) || glm::length(velocity) > kMaxSpeed) {
        if (!m_warnedVelocity)
            log::warn("physics", "CharacterMover on '{}': velocity ({}, {}, {}) refused; it stays where it is",
                      sceneObject().path(), velocity.x, velocity.y, velocity.z);
        m_warnedVelocity = true;
        return m_grounded;
    }
    m_warnedVelocity = false;
    ColliderBody* body = m_body.get();
    if (!body || !body->inWorld) return m_grounded;
    PhysicsWorld& world = *body->world;
    world.syncBeforeQuery();
    if (!world.refreshShape(*body)) return m_grounded;

    Probe probe{&world, body,
                std::clamp(std::isfinite(skinWidth) ? skinWidth : 0.08f, 0.001f, std::max(0.001f, body->built.size.x * 0.5f)),
                std::clamp(std::isfinite(stepOffset) ? stepOffset : 0.0f, 0.0f, body->built.size.y),
                std::cos(glm::radians(std::clamp(std::isfinite(slopeLimit) ? slopeLimit : 45.0f, 0.0f, 90.0f))) - 1e-4f,
                0, m_grounded};

    const Vec3 start = transform().position() + transform().rotation() * body->built.offset;
    Vec3 position = start;
    const float halfHeight = std::max(body->built.size.y * 0.5f, body->built.size.x);
    // Out of anything that moved into the capsule since the last move.
    for (int i = 0; i < kDepenetrationIterations; ++i) {
        Vec3 push;
        if (!world.deepestPenetration(*body, position, push) || !(glm::length(push) > 1e-6f)) break;
        position += push + glm::normalize(push) * 0.001f;
    }

    probe.footY = position.y - halfHeight;

    if (m_grounded) m_fallSpeed = 0;
    m_fallSpeed += world.gravity().y * dt;
    const Vec3 horizontal(velocity.x * dt, 0, velocity.z * dt);
    const float fall = m_fallSpeed * dt;
    const bool mayStep = m_grounded && glm::length(horizontal) > 1e-6f && probe.stepOffset > 0;
    Vec3 end = attemptMove(position, horizontal, fall, mayStep ? probe.stepOffset : 0, probe);
    // A step that lands on ground too steep to stand on is not taken.
    if (mayStep && probe.landedSteep) end = attemptMove(position, horizontal, fall, 0, probe);

    m_grounded = probe.grounded;
    if (m_grounded) m_fallSpeed = 0;
    m_velocity = (end - start) / dt;
    transform().setPosition(transform().position() + (end - start));
    world.place(*body, end);
    return m_grounded;
}

// Lift by `lift` (when stepping), move sideways sliding along walls, then come down by
// the lift, the fall and, for a mover that stood on the ground, a step's height to keep
// to the ground going down steps and slopes.
Vec3 CharacterMover::attemptMove(Vec3 from, Vec3 horizontal, float fall, float lift, Probe& probe) {
    probe.grounded = false;
    probe.landedSteep = false;
    PhysicsWorld& world = *probe.world;
    Vec3 p = from;
    float lifted = 0;
    if (lift > 0) {
        PhysicsWorld::SweepHit hit;
        lifted = world.sweep(*probe.self, p, p + Vec3(0, lift + probe.skin, 0), hit)
                     ? std::clamp(hit.distance - probe.skin, 0.0f, lift)
                     : lift;
        p.y += lifted;
    }
    p = slide(p, horizontal, true, probe);

    const float drop = lifted + std::max(0.0f, -fall);
    const float reachDown = drop + (probe.startedGrounded ? probe.stepOffset : 0.0f);
    PhysicsWorld::SweepHit hit;
    if (!(reachDown > 0) || !world.sweep(*probe.self, p, p - Vec3(0, reachDown + probe.skin, 0), hit)) {
        p.y -= drop;
        return p;
    }
    // How far down it may go and keep its skin; below zero when already closer.
    const float allowed = hit.distance - probe.skin / std::max(hit.normal.y, 0.2f);
    // Ground is walkable and no higher than the feet were, or a step above the ground
    // they stood on (a skin below them) when stepping.
    const bool low = hit.point.y <= probe.footY + (lifted > 0 ? probe.stepOffset - probe.skin : 0.0f) + 1e-3f;
    if (low && (probe.walkable(hit.normal) || standsOnEdge(hit, probe))) {
        p.y -= std::clamp(allowed, -probe.skin, reachDown);
        probe.grounded = true;
        return p;
    }
    probe.landedSteep = true;
    if (allowed > drop) {
        p.y -= drop;
        return p;
    }
    const float travel = std::max(0.0f, allowed);
    p.y -= travel;
    // The rest of the fall slides down the steep surface.
    return slide(p, Vec3(0, -(drop - travel), 0), false, probe);
}

// The rounded bottom meets a ledge's edge with a slanted normal; what counts is the
// surface under the point of contact (a step's top, or a steep slope).
bool CharacterMover::standsOnEdge(const PhysicsWorld::SweepHit& hit, const Probe& probe) const {
    Vec3 normal;
    const Vec3 above = hit.point + Vec3(0, 0.05f, 0);
    return probe.world->surfaceBelow(*probe.self, above, 0.1f, normal) && probe.walkable(normal);
}

// A walkable contact on the face of a slope, rather than on an edge that the rounded
// bottom happens to meet at a slant.
bool CharacterMover::onSlope(const PhysicsWorld::SweepHit& hit, const Probe& probe) const {
    Vec3 normal;
    const Vec3 above = hit.point + Vec3(0, 0.05f, 0);
    return probe.world->surfaceBelow(*probe.self, above, 0.1f, normal) && glm::dot(normal, hit.normal) > 0.99f;
}

Vec3 CharacterMover::slide(Vec3 from, Vec3 motion, bool horizontal, Probe& probe) {
    Vec3 p = from;
    Vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(remaining);
        if (length < 1e-6f) break;
        const Vec3 dir = remaining / length;
        // Looks a skin further than it goes, so it never ends closer than that.
        PhysicsWorld::SweepHit hit;
        if (!probe.world->sweep(*probe.self, p, p + dir * (length + probe.skin), hit)) {
            p += remaining;
            break;
        }
        Vec3 n = hit.normal;
        if (horizontal && !(probe.walkable(n) && onSlope(hit, probe))) {
            // Walls, steep slopes and ledge edges block sideways moves without lifting the
            // mover: only stepping climbs a ledge.
            n.y = 0;
            if (glm::length(n) < 1e-4f) break;
            n = glm::normalize(n);
        }
        // Stop a skin short of the surface, measured along its normal.
        const float approach = -glm::dot(dir, n);
        const float allowed = hit.distance - probe.skin / std::max(approach, 0.2f);
        if (allowed >= length) {
            p += remaining;
            break;
        }
        const float travel = std::max(0.0f, allowed);
        p += dir * travel;
        remaining -= dir * travel;
        // Keep what runs along the surface; drop what goes into it.
        remaining -= n * std::min(0.0f, glm::dot(remaining, n));
        // Never slide back against the intended direction (corners).
        if (glm::dot(remaining, motion) <= 0) break;
    }
    return p;
}

GLOAM_COMPONENT_BEGIN(CharacterMover)
    t.inherits<Collider>();
    t.field("height", &CharacterMover::height, FieldRange::within(0, 100));
    t.field("radius", &CharacterMover::radius, FieldRange::within(0, 100));
    t.field("stepOffset", &CharacterMover::stepOffset, FieldRange::within(0, 100));
    t.field("slopeLimit", &CharacterMover::slopeLimit, FieldRange::clampedTo(0, 90));
    t.field("skinWidth", &CharacterMover::skinWidth, FieldRange::within(0, 10));
    t.state("m_velocity", &CharacterMover::m_velocity);
    t.state("m_grounded", &CharacterMover::m_grounded);
GLOAM_COMPONENT_END

}  // namespace gloam
