#pragma once
// Internal to the physics module: Bullet's pieces of one PhysicsWorld and the scratch
// buffers its queries reuse.

#include "platform/physics/ColliderBody.h"
#include "platform/physics/PhysicsWorld.h"

#include <bit>
#include <cmath>
#include <vector>

namespace gloam {

namespace physics_detail {

// Coordinates beyond this are refused as broken data.
inline constexpr float kMaxCoordinate = 1.0e6f;

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool sameBits(Vec3 a, Vec3 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

inline bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.axis == b.axis && sameBits(a.size, b.size) && sameBits(a.offset, b.offset) &&
           a.meshId == b.meshId && a.meshVersion == b.meshVersion && sameBits(a.meshScale, b.meshScale) &&
           a.upright == b.upright;
}

// Same Bullet shape class: the shape can be rewritten in place.
inline bool sameShapeClass(const ColliderShape& a, const ColliderShape& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ColliderShape::Kind::Capsule) return a.axis == b.axis;
    return a.kind != ColliderShape::Kind::Mesh;
}

struct PairFilter : btOverlapFilterCallback {
    // Bullet's own contacts only where something is simulated; trigger volumes are tested
    // by the world's own pass.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ColliderBody* a = ColliderBody::of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ColliderBody* b = ColliderBody::of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b || a->trigger || b->trigger) return false;
        if (!a->isDynamic() && !b->isDynamic()) return false;
        if (&a->owner->sceneObject() == &b->owner->sceneObject()) return false;
        return a->group == 0 || a->group != b->group;
    }
};

inline btDefaultCollisionConstructionInfo collisionInfo() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    // Sees every contact before it is resolved, for the impact velocity of collision reports.
    struct Solver : btSequentialImpulseConstraintSolver {
        PhysicsWorld* world = nullptr;
        btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                            btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                            btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override {
            world->capturePreSolve(manifolds, numManifolds);
            return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                                   numConstraints, info, debugDrawer, dispatcher);
        }
    };
    struct PreSolve {
        const btPersistentManifold* manifold;
        Vec3 relativeVelocity;
    };

    btDefaultCollisionConfiguration config{physics_detail::collisionInfo()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_detail::PairFilter filter;
    btAlignedObjectArray<const btDbvtNode*> stack;
    std::vector<PreSolve> preSolve;
};

}  // namespace gloam
