#pragma once
// Internal to the physics module: the Bullet objects behind one collider, and the
// conversions between our vectors and Bullet's. Nothing outside src/platform/physics
// includes this header.

#include "platform/core/Types.h"
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gloam {

class PhysicsWorld;
class Rigidbody;
struct MeshShapeData;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct ColliderBody {
    explicit ColliderBody(Collider& c) : owner(&c) {}

    // First, together, what every step reads of every body, still ones included.
    Collider* owner;
    Rigidbody* rigidbody = nullptr;  // the Rigidbody it carries, if any
    uint64_t transformVersion = 0;   // of the object's transform when the pose was last taken
    // What the shape was last checked against besides the transform: center and fields.
    ShapeFields fields;
    Vec3 fieldsCenter{0.0f};
    bool fieldsKnown = false;
    // The transform changed since the last step looked at this body (the collider hears of
    // every change as a follower): until it does, pose and shape need no second look.
    bool transformTouched = true;
    bool inWorld = false;  // in the Bullet world (else waiting for a usable shape)
    bool trigger = false;  // as built (the field may change until the next step)
    bool mover = false;    // has moved since it entered the world, or carries a Rigidbody

    PhysicsWorld* world = nullptr;  // set while the body is in a world
    uint32_t serial = 0;            // order of entry into the world; keys report pairs

    ColliderShape built;  // what the current shape was made from
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShapeData> meshData;      // the triangles a mesh shape points into
    std::unique_ptr<btCollisionObject> object;    // a btRigidBody when it carries a Rigidbody
    uint32_t group = 0;  // colliders of one Rigidbody's hierarchy share a group and never collide

    uint64_t changedStep = 0;       // the step in which pose or shape last changed
    Vec3 stepPosition{0.0f};        // world centre at the last fixed step
    Vec3 velocity{0.0f};            // of a collider moved by its transform, per fixed step
    Vec3 writtenVelocity{0.0f};     // the Rigidbody velocity the world last wrote
    // The Rigidbody values last applied, to notice edits.
    float massFor = -1;
    float dragFor = -1;
    float angularDragFor = -1;
    float dampingStepFor = -1;
    int kinematicFor = -1;
    int gravityFor = -1;

    // A trigger volume's still neighbours: the colliders that have never moved whose boxes
    // met its box when it was last where it is, as of the world's still generation.
    // Each with its pair key and the step it last changed in: neither changes while the
    // still generation stands (a still collider that changes leaves it).
    struct StillNeighbour {
        ColliderBody* body;
        uint64_t key;
        uint64_t changedStep;
    };
    std::vector<StillNeighbour> stillNear;
    Vec3 stillNearMin{0.0f}, stillNearMax{0.0f};
    uint64_t stillNearGeneration = 0;

    bool movedThisStep = false;
    bool poseQueued = false;   // in the world's list of poses to bring up to date before a query
    bool listedMover = false;  // in the world's list of movers
    bool warnedShape = false;  // one log line per bad state, not one per step
    bool warnedPose = false;
    bool warnedMass = false;

    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
    bool isDynamic() const {
        const btRigidBody* r = rigid();
        return r && !r->isStaticOrKinematicObject();
    }
    static ColliderBody* of(const btCollisionObject* o) {
        return o ? static_cast<ColliderBody*>(o->getUserPointer()) : nullptr;
    }
};

}  // namespace gloam
