// PhysicsWorld's queries (ray casts, sphere casts, overlaps) and the sweeps the
// character mover moves by.

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <limits>

namespace gloam {
namespace {

using namespace physics_detail;

// The values index kQueryNames and number the bits of m_warnedQueries, so the two lists must keep
// the same order.
enum QueryKind : unsigned { kRaycast, kRaycastAll, kSphereCast, kOverlapSphere };
const char* const kQueryNames[] = {"raycast", "raycastAll", "sphereCast", "overlapSphere"};

// Decides which colliders a query may see. It holds plain pointers, so the ignored object and the
// excluded list must outlive the query that uses it.
struct Filter {
    LayerMask layers;
    bool hitTriggers = false;
    const SceneObject* ignore = nullptr;                           // colliders of this object
    const std::vector<const btCollisionObject*>* excluded = nullptr;  // and these

    // The cheap tests come first and the search through the excluded list last, since this runs
    // for each candidate of the broadphase. An object without a ColliderBody behind it is refused.
    bool accepts(const btCollisionObject* o) const {
        const ColliderBody* b = ColliderBody::of(o);
        if (!b || !b->inWorld || (b->trigger && !hitTriggers)) return false;
        if (!layers.contains(b->owner->sceneObject().layer())) return false;
        if (ignore && &b->owner->sceneObject() == ignore) return false;
        return !excluded || std::find(excluded->begin(), excluded->end(), o) == excluded->end();
    }
    bool accepts(const btBroadphaseProxy* p) const { return accepts(static_cast<const btCollisionObject*>(p->m_clientObject)); }
};

// Mesh triangles are solid from their front only. The queries cast convex shapes with GJK:
// Bullet's default cast misses a surface that the ray starts within a few centimetres of (a
// ray down from the feet of something standing on the floor). GJK finds it, to within a
// millimetre of its distance.
constexpr int kQueryRayFlags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
// The character mover's own probes keep the default cast its moves are tuned to.
constexpr int kMoverRayFlags = btTriangleRaycastCallback::kF_FilterBackfaces;

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, Filter f, int flags = kQueryRayFlags)
        : ClosestRayResultCallback(from, to), filter(f) {
        m_flags |= flags;
    }
    // This replaces Bullet's own test of collision groups and masks, so Filter alone decides what
    // a query can hit.
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
    Filter filter;
};

// One hit per collider, the nearest, straight into the caller's list.
struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(float length, const btVector3& from, const btVector3& to, Filter f, std::vector<RaycastHit>& out)
        : length(length), from(from), to(to), filter(f), hits(out) {
        m_flags |= kQueryRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderBody* b = ColliderBody::of(r.m_collisionObject);
        // Bullet may hand over the normal in the object's own frame; it is then turned by the
        // object's rotation into the world.
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 point;
        point.setInterpolate3(from, to, r.m_hitFraction);
        RaycastHit hit{b->owner, &b->owner->sceneObject(), r.m_hitFraction * length, toVec(point),
                       toVec(normal.length2() > 0 ? normal.normalized() : normal)};
        m_collisionObject = r.m_collisionObject;
        // A mesh can report several triangles along one ray. They are merged by collider, and the
        // nearer hit replaces the farther one, whatever order they arrive in.
        for (RaycastHit& h : hits)
            if (h.collider == hit.collider) {
                if (hit.distance < h.distance) h = hit;
                return m_closestHitFraction;
            }
        hits.push_back(hit);
        return m_closestHitFraction;  // 1: keep looking past this hit
    }
    float length;
    btVector3 from, to;
    Filter filter;
    std::vector<RaycastHit>& hits;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, Filter f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
    Filter filter;
};

// A leaf of Bullet's tree carries a broadphase proxy, and the proxy carries the collision object
// that is collected here.
struct CollectLeaves : btDbvt::ICollide {
    explicit CollectLeaves(std::vector<const btCollisionObject*>& out) : out(out) {}
    void Process(const btDbvtNode* leaf) override {
        out.push_back(static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject));
    }
    std::vector<const btCollisionObject*>& out;
};

// Keeps the contact with the smallest distance, where a negative distance means overlap. With no
// contact at all, deepest stays at the largest float, so callers must compare with 0 before using
// it.
struct Deepest : btCollisionWorld::ContactResultCallback {
    explicit Deepest(const btCollisionObject* self) : self(self) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            // The normal points from the second object toward the first.
            push = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    const btCollisionObject* self;
    float deepest = std::numeric_limits<float>::max();
    btVector3 push{0, 0, 0};
};

// A normal of zero length is passed on as it is, because normalizing it would divide by zero.
void fill(RaycastHit& hit, const btCollisionObject* o, float distance, const btVector3& point, const btVector3& normal) {
    ColliderBody* b = ColliderBody::of(o);
    hit.collider = b->owner;
    hit.object = &b->owner->sceneObject();
    hit.distance = distance;
    hit.point = toVec(point);
    hit.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
}

}  // namespace

// Gatekeeper of the public queries: it must pass before the world is synced or Bullet sees the
// numbers. On success it hands back the direction with length 1, so distances along it are world
// units.
bool PhysicsWorld::checkQuery(unsigned kind, Vec3 origin, Vec3 direction, float maxDistance, float radius,
                              Vec3& unitDirection) {
    const float length = glm::length(direction);
    // NaN fails these comparisons and so is refused. An infinite maxDistance passes on purpose:
    // the callers cut it down with reach().
    const bool ok = finite(origin) && std::abs(origin.x) < kMaxCoordinate && std::abs(origin.y) < kMaxCoordinate &&
                    std::abs(origin.z) < kMaxCoordinate && std::isfinite(length) && maxDistance >= 0 && radius >= 0 &&
                    radius <= kMaxCoordinate;
    if (!ok) {
        // Once per kind of query: a device sending NaN every frame writes one line.
        if (!(m_warnedQueries & (1u << kind)))
            log::warn("physics", "{} from ({}, {}, {}) along ({}, {}, {}), length {}, radius {}: unusable numbers; it finds nothing",
                      kQueryNames[kind], origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, maxDistance,
                      radius);
        // Each kind has its own bit: a sphere cast is kind 2 and sets the value 4, which leaves
        // the warnings of the other kinds untouched.
        m_warnedQueries |= 1u << kind;
        return false;
    }
    if (!(length > 1e-12f)) return false;  // no direction, nothing along it
    unitDirection = direction / length;
    return true;
}

// How far from `origin` anything in the world can be: unlimited queries stop there, which
// keeps their hit fractions precise.
float PhysicsWorld::reach(Vec3 origin) const {
    // Takes the farther side of the world's box on each axis, then the diagonal. With a box from
    // -10 to 10 and the origin at (20, 0, 0), far is (30, 10, 10), its length about 33.2 and the
    // result about 34.2.
    btVector3 lo, hi;
    m_impl->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(origin - toVec(lo)), glm::abs(origin - toVec(hi)));
    return glm::length(far) + 1.0f;
}

// Fills m_candidates with the objects whose broadphase boxes meet the given box. This is a coarse
// test without any filter, so callers still have to filter and measure. The list is shared scratch
// space, and the next call overwrites it.
void PhysicsWorld::collectCandidates(Vec3 aabbMin, Vec3 aabbMax) {
    m_candidates.clear();
    CollectLeaves collect(m_candidates);
    const btDbvtVolume volume = btDbvtVolume::FromMM(toBt(aabbMin), toBt(aabbMax));
    // The broadphase keeps its leaves in more than one tree, so each has to be searched.
    for (btDbvt& set : m_impl->broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, m_impl->stack, collect);
}

// Returns the signed distance of the deepest contact: -0.02 means an overlap of 0.02. pushA
// receives the direction that moves a out of b, and stays zero when there is no contact.
float PhysicsWorld::penetration(btCollisionObject& a, btCollisionObject& b, Vec3* pushA) {
    Deepest result(&a);
    m_world->contactPairTest(&a, &b, result);
    if (pushA) *pushA = toVec(result.push);
    return result.deepest;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, RaycastHit& hit,
                           bool hitTriggers) {
    hit = {};
    Vec3 dir;
    if (!checkQuery(kRaycast, origin, direction, maxDistance, 0, dir)) return false;
    // Poses changed since the last step are brought up to date first; reach() must come after, as
    // it reads the broadphase bounds.
    syncBeforeQuery();
    const float length = std::min(maxDistance, reach(origin));
    if (!(length > 0)) return false;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    ClosestRay result(from, to, Filter{layers, hitTriggers});
    m_world->rayTest(from, to, result);
    if (!result.hasHit()) return false;
    // The fraction runs from 0 to 1 along the shortened ray, not along maxDistance: a fraction of
    // 0.2 on a length of 50 is a distance of 10.
    fill(hit, result.m_collisionObject, result.m_closestHitFraction * length, result.m_hitPointWorld,
         result.m_hitNormalWorld);
    return true;
}

int PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers,
                             std::vector<RaycastHit>& hits, bool hitTriggers) {
    hits.clear();
    Vec3 dir;
    if (!checkQuery(kRaycastAll, origin, direction, maxDistance, 0, dir)) return 0;
    syncBeforeQuery();
    const float length = std::min(maxDistance, reach(origin));
    if (!(length > 0)) return 0;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    AllRays result(length, from, to, Filter{layers, hitTriggers}, hits);
    m_world->rayTest(from, to, result);
    // Bullet reports hits in the order of its trees. Equal distances fall back on the order of
    // entry into the world, so the result is repeatable.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->m_body->serial < b.collider->m_body->serial;
    });
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layers,
                              RaycastHit& hit, bool hitTriggers) {
    hit = {};
    Vec3 dir;
    if (!checkQuery(kSphereCast, origin, direction, maxDistance, radius, dir)) return false;
    // A sphere without size is a plain ray, and is handed over before any sphere shape is made.
    if (radius == 0) return raycast(origin, direction, maxDistance, layers, hit, hitTriggers);
    syncBeforeQuery();
    // The extra radius leaves room for the sphere's surface as well as its centre.
    const float length = std::min(maxDistance, reach(origin) + radius);
    if (!(length > 0)) return false;
    btSphereShape sphere(radius);
    // The probe lives on the stack and is not added to the world; it serves the pair tests below.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(origin)));
    // What the sphere already overlaps at its start is not reported.
    const Filter filter{layers, hitTriggers};
    collectCandidates(origin - Vec3(radius), origin + Vec3(radius));
    m_excluded.clear();
    // Colliders that overlap the starting sphere are excluded by name for the sweep. One that
    // merely touches it, at distance 0, stays in and can still be hit.
    for (const btCollisionObject* c : m_candidates)
        if (filter.accepts(c) && penetration(probe, *const_cast<btCollisionObject*>(c)) < 0) m_excluded.push_back(c);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    // The filter points at m_excluded, so that list must not change until the sweep is done.
    ClosestSweep result(from, to, Filter{layers, hitTriggers, nullptr, &m_excluded});
    m_world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), result);
    if (!result.hasHit()) return false;
    // The distance is how far the sphere's centre travels before contact, while the point lies on
    // the surface that was hit.
    fill(hit, result.m_hitCollisionObject, result.m_closestHitFraction * length, result.m_hitPointWorld,
         result.m_hitNormalWorld);
    return true;
}

int PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask layers, std::vector<Collider*>& out,
                                bool hitTriggers) {
    out.clear();
    Vec3 unused;
    // An overlap has no direction, so a dummy unit vector and a distance of 0 satisfy the check.
    if (!checkQuery(kOverlapSphere, center, Vec3(0, 1, 0), 0, radius, unused)) return 0;
    syncBeforeQuery();
    // A radius of 0 asks about a point; the floor of 0.0001 gives Bullet a sphere with some size
    // to test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    const Filter filter{layers, hitTriggers};
    collectCandidates(center - Vec3(radius), center + Vec3(radius));
    for (const btCollisionObject* c : m_candidates)
        if (filter.accepts(c) && penetration(probe, *const_cast<btCollisionObject*>(c)) < 0)
            out.push_back(ColliderBody::of(c)->owner);
    // Sorted by entry into the world, so the order does not depend on the shape of the broadphase
    // trees.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->m_body->serial < b->m_body->serial; });
    return static_cast<int>(out.size());
}

// Merges the boxes of the object's own colliders in this world, triggers included. When it returns
// false, min and max are left as the caller had them.
bool PhysicsWorld::colliderBounds(const SceneObject& object, Vec3& min, Vec3& max) {
    syncBeforeQuery();
    bool any = false;
    for (const auto& component : object.components()) {
        const auto* c = dynamic_cast<const Collider*>(component.get());
        if (!c || !c->m_body || !c->m_body->inWorld || c->m_body->world != this) continue;
        btVector3 lo, hi;
        c->m_body->shape->getAabb(c->m_body->object->getWorldTransform(), lo, hi);
        min = any ? glm::min(min, toVec(lo)) : toVec(lo);
        max = any ? glm::max(max, toVec(hi)) : toVec(hi);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------------------
// The character mover's sweeps.

bool PhysicsWorld::refreshShape(ColliderBody& self) {
    const ColliderShape s = self.owner->shape();
    if (s.kind == ColliderShape::Kind::None) {
        if (!self.warnedShape)
            log::warn("physics", "{} on '{}': {}; it keeps its last shape", self.owner->typeName(),
                      self.owner->sceneObject().path(), s.problem ? s.problem : "its shape is unusable");
        self.warnedShape = true;
        return false;
    }
    self.warnedShape = false;
    if (sameShape(s, self.built)) return true;
    // The old pointer serves for comparison alone, since buildShape may replace the shape it
    // points to. A replaced shape means the object has to leave the Bullet world and enter it
    // again.
    const btCollisionShape* before = self.shape.get();
    if (!buildShape(self, s)) return false;
    if (self.shape.get() != before) {
        extract(self);
        addToBullet(self);
    }
    self.changedStep = m_step;
    if (!self.mover) stillChanged();  // the trigger volumes' lists hold its changed step
    // A new shape can bring a new offset and so move the centre; the stored pose is marked stale
    // and queued to be taken again.
    self.transformVersion = 0;
    self.transformTouched = true;
    poseChanged(self);
    return true;
}

// Moves the body's shape from one centre to another with its rotation fixed, and finds the first
// solid collider of another object. The shape must be convex, as the cast below does not check it.
// Unlike the public queries it does not sync poses itself.
bool PhysicsWorld::sweep(const ColliderBody& self, Vec3 from, Vec3 to, SweepHit& hit) {
    const float length = glm::length(to - from);
    if (!(length > 0)) return false;
    const btQuaternion rotation = self.object->getWorldTransform().getRotation();
    ClosestSweep result(toBt(from), toBt(to), Filter{LayerMask::all(), false, &self.owner->sceneObject()});
    m_world->convexSweepTest(static_cast<const btConvexShape*>(self.shape.get()), btTransform(rotation, toBt(from)),
                             btTransform(rotation, toBt(to)), result);
    if (!result.hasHit()) return false;
    hit.body = ColliderBody::of(result.m_hitCollisionObject);
    hit.distance = result.m_closestHitFraction * length;
    hit.point = toVec(result.m_hitPointWorld);
    const btVector3& n = result.m_hitNormalWorld;
    // Without a usable normal, the hit is taken to face straight back along the motion: a move
    // toward +x gives (-1, 0, 0).
    hit.normal = n.length2() > 0 ? toVec(n.normalized()) : (from - to) / length;
    return true;
}

// Looks straight down in world space, whatever the body's rotation. The normal is written when
// something is hit and otherwise left alone.
bool PhysicsWorld::surfaceBelow(const ColliderBody& self, Vec3 from, float length, Vec3& normal) {
    const btVector3 a = toBt(from), b = toBt(from - Vec3(0, length, 0));
    ClosestRay result(a, b, Filter{LayerMask::all(), false, &self.owner->sceneObject()}, kMoverRayFlags);
    m_world->rayTest(a, b, result);
    if (!result.hasHit()) return false;
    normal = toVec(result.m_hitNormalWorld.normalized());
    return true;
}

// Measures how deep the body would sit in its surroundings at another centre. Its object is moved
// there for the test, so nothing may return before the saved transform is put back.
bool PhysicsWorld::deepestPenetration(ColliderBody& self, Vec3 at, Vec3& push) {
    const btTransform saved = self.object->getWorldTransform();
    const btTransform probe(saved.getRotation(), toBt(at));
    self.object->setWorldTransform(probe);
    btVector3 lo, hi;
    self.shape->getAabb(probe, lo, hi);
    collectCandidates(toVec(lo), toVec(hi));
    // Starting from 0 lets overlaps alone count: of depths 0.05, -0.01 and -0.03, the last one
    // wins.
    float deepest = 0;
    Vec3 direction(0.0f);
    const Filter solid{LayerMask::all(), false, &self.owner->sceneObject()};
    for (const btCollisionObject* c : m_candidates) {
        if (!solid.accepts(c)) continue;
        Vec3 d;
        const float depth = penetration(*self.object, *const_cast<btCollisionObject*>(c), &d);
        if (depth < deepest) {
            deepest = depth;
            direction = d;
        }
    }
    self.object->setWorldTransform(saved);
    if (!(deepest < 0)) return false;
    // The push clears the deepest overlap alone; a body caught between several colliders may still
    // overlap another one afterwards.
    push = direction * -deepest;
    return true;
}

// Puts the body at a new centre at once, outside the simulation, and keeps its rotation.
void PhysicsWorld::place(ColliderBody& self, Vec3 center) {
    const btTransform pose(self.object->getWorldTransform().getRotation(), toBt(center));
    self.object->setWorldTransform(pose);
    self.object->setInterpolationWorldTransform(pose);
    // Without this, the broadphase would go on looking for the body in its old box.
    m_world->updateSingleAabb(self.object.get());
    self.movedThisStep = true;
    markMover(self);
    self.changedStep = m_step;
    // Records the pose as taken from the transform as it stands now, so a later change of the
    // transform still shows as a newer version.
    self.transformVersion = self.owner->transform().version();
}

}  // namespace gloam
