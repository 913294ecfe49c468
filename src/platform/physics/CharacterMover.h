#pragma once
// The player's capsule: a collider that moves only when told to, sweeping its capsule
// through the solid world so that it slides along walls, steps up ledges of at most
// `stepOffset`, never passes through a wall however thin or however long the frame, and
// falls under the world's gravity. The capsule stays upright whatever the object's
// rotation; `height` (caps included), `radius` and `center` may change every frame.
//
// Ground steeper than `slopeLimit` is a wall; it walks up and down gentler slopes and
// stairs keeping to the ground, and stands on a ledge's edge as on its top. Something
// that moved into the capsule pushes it out at its next move. It keeps `skinWidth` of
// clearance from what it touches, ignores trigger volumes and the other colliders of its
// own object, and sits on its object's layer for everyone else's queries and trigger
// volumes. It pushes nothing: simulated bodies in its way stop it like walls.

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace gloam {

class CharacterMover : public Collider {
    GLOAM_COMPONENT(CharacterMover)
public:
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees: steeper ground is a wall
    float skinWidth = 0.08f;

    // Moves by `velocity` (units per second) over this frame's scaled time: the vertical
    // part is ignored and gravity added. A frame of zero time (a paused game) moves
    // nothing. Returns isGrounded().
    bool simpleMove(Vec3 velocity);

    // The actual velocity of the last move, vertical part included.
    Vec3 velocity() const { return m_velocity; }
    // True when the last move ended standing on walkable ground.
    bool isGrounded() const { return m_grounded; }

    ColliderShape shape() const override;
    ShapeFields shapeFields() const override;

private:
    struct Probe;
    Vec3 slide(Vec3 from, Vec3 motion, bool horizontal, Probe& probe);
    Vec3 attemptMove(Vec3 from, Vec3 horizontal, float fall, float lift, Probe& probe);
    bool standsOnEdge(const PhysicsWorld::SweepHit& hit, const Probe& probe) const;
    bool onSlope(const PhysicsWorld::SweepHit& hit, const Probe& probe) const;

    Vec3 m_velocity{0.0f};
    float m_fallSpeed = 0;
    bool m_grounded = false;
    bool m_warnedVelocity = false;
};

}  // namespace gloam
