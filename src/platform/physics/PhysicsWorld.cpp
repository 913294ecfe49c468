/*
 * Mirrors a scene's colliders and Rigidbodies into a Bullet world and carries the outcome of each
 * step back into transforms, velocities and component callbacks. A ColliderBody joins the two
 * sides: it holds the shape and Bullet object together with the field values, versions and step
 * numbers last taken over, so a sync acts where something differs. fixedStep retries the waiting
 * colliders, takes over edits and poses, simulates, writes back, and then gathers contacts and
 * trigger pairs into one report list. Callbacks for that list run last, because they may remove
 * colliders or rebuild bodies. Between steps, syncBeforeQuery brings just the queued poses up to
 * date.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderBody.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/scene/SceneManager.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace gloam {

// The triangles of one version of one mesh, shared by every mesh collider that uses it
// (scaled per collider). Bullet's front faces are the reverse of Mesh's drawing order.
struct MeshShapeData {
    // The index array below points into these two buffers without copying them, so neither may
    // grow or be reassigned once it is built.
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    // Points at `array`. Members are destroyed in reverse order, so the shape goes before the
    // array and the array before its buffers.
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace {

using namespace physics_detail;

// `first` fills the upper 32 bits, so keys sort by first serial and then by second: (3, 7) gives
// 0x0000000300000007. The order of the arguments matters, as (7, 3) is another key.
uint64_t pairKey(uint32_t first, uint32_t second) { return (uint64_t(first) << 32) | second; }

// Finds or builds the shared triangle data for this mesh id and version. The cache holds weak
// pointers, so the data lives as long as some body uses it, and an edited mesh with a new version
// gets data of its own.
std::shared_ptr<MeshShapeData> meshShape(const Mesh& mesh) {
    static std::map<std::pair<uint64_t, uint64_t>, std::weak_ptr<MeshShapeData>> cache;
    const auto key = std::make_pair(mesh.id(), mesh.version());
    // A miss leaves an empty entry under the key; locking it gives null and the build below fills
    // it.
    if (auto found = cache[key].lock()) return found;
    auto data = std::make_shared<MeshShapeData>();
    data->vertices.reserve(mesh.positions.size() * 3);
    for (const Vec3& p : mesh.positions) data->vertices.insert(data->vertices.end(), {p.x, p.y, p.z});
    data->indices.reserve(mesh.indices.size());
    // Swapping the last two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1). The bound
    // drops one or two leftover indices at the end that make no whole triangle.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        data->indices.insert(data->indices.end(), {int(mesh.indices[i]), int(mesh.indices[i + 2]), int(mesh.indices[i + 1])});
    data->array = std::make_unique<btTriangleIndexVertexArray>(
        int(data->indices.size() / 3), data->indices.data(), int(3 * sizeof(int)), int(mesh.positions.size()),
        data->vertices.data(), int(3 * sizeof(float)));
    data->shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true, true);
    cache[key] = data;
    // Clears out entries whose last user has gone. The new entry survives because `data` still
    // holds it.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    return data;
}

// Axis 0 is X, 2 is Z and every other value is Y, the axis of Bullet's plain capsule. `cylinder`
// is the length between the centres of the two caps.
std::unique_ptr<btCollisionShape> makeCapsule(int axis, float radius, float cylinder) {
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

// Overwrites a capsule where it lies, so pointers to it stay good. The casts are unchecked: the
// shape must already be of the class that `axis` selects, which buildShape asks of sameShapeClass
// beforehand.
void rewriteCapsule(btCollisionShape& shape, int axis, float radius, float cylinder) {
    if (axis == 0) static_cast<btCapsuleShapeX&>(shape) = btCapsuleShapeX(radius, cylinder);
    else if (axis == 2) static_cast<btCapsuleShapeZ&>(shape) = btCapsuleShapeZ(radius, cylinder);
    else static_cast<btCapsuleShape&>(shape) = btCapsuleShape(radius, cylinder);
}

// Per-step damping that slows a body by 1 / (1 + drag * dt) in each step of dt.
float dampingFor(float drag, float dt) {
    // Bullet multiplies velocity by (1 - damping)^dt, so the exponent -1/dt cancels the dt. With
    // drag 1 and dt 0.02 the damping is about 0.63, and one step scales velocity by 1/1.02, about
    // 0.98. The negated tests also send NaN to 0.
    if (!(drag > 0) || !(dt > 0)) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Velocity of the object's material at a world point. A rigid body adds its spin to its linear
// motion; a plain collider has just the velocity syncPose derived from its change of position,
// without a part for rotation.
btVector3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    if (const btRigidBody* r = btRigidBody::upcast(o))
        return r->getVelocityInLocalPoint(point - r->getCenterOfMassPosition());
    const ColliderBody* b = ColliderBody::of(o);
    return b ? toBt(b->velocity) : btVector3(0, 0, 0);
}

// The variable exists for its initializer, which registers the factory during static
// initialization, before a scene can ask for the service.
const bool g_registered = [] {
    SceneManager::registerServiceFactory([](Scene& s) { return std::make_unique<PhysicsWorld>(s); });
    return true;
}();

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : m_scene(&scene), m_impl(std::make_unique<Impl>()) {
    // The solver needs a way back to this object, so a PhysicsWorld must stay at one address for
    // its lifetime.
    m_impl->solver.world = this;
    m_world = &m_impl->world;
    m_world->setGravity(toBt(m_gravity));
    // Colliders that follow transforms update their own boxes when they move.
    m_world->setForceUpdateAllAabbs(false);
    m_impl->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_impl->filter);
    // Room for a usual scene is taken up front; these lists allocate again once a count goes
    // beyond its reserve.
    m_impl->stack.reserve(256);
    m_impl->preSolve.reserve(256);
    m_bodies.reserve(1024);
    m_waiting.reserve(64);
    m_triggers.reserve(128);
    m_syncList.reserve(1024);
    m_poseQueue.reserve(1024);
    m_movers.reserve(256);
    m_pairs.reserve(512);
    m_pairsNext.reserve(512);
    m_contactKeys.reserve(512);
    m_contactKeysNext.reserve(512);
    m_contacts.reserve(512);
    m_reports.reserve(512);
    m_leaving.reserve(64);
    m_candidates.reserve(512);
    m_excluded.reserve(64);
}

// Bullet objects are taken out while the Bullet world still exists. The bodies belong to their
// colliders, which may outlive this world, so the links from body to world and between body and
// Rigidbody are cut in both lists.
PhysicsWorld::~PhysicsWorld() {
    for (ColliderBody* b : m_bodies) extract(*b);
    for (auto* list : {&m_bodies, &m_waiting})
        for (ColliderBody* b : *list) {
            b->world = nullptr;
            b->inWorld = false;
            if (b->rigidbody) b->rigidbody->m_carrier = nullptr;
            b->rigidbody = nullptr;
        }
}

PhysicsWorld* PhysicsWorld::of(Scene& scene) { return scene.service<PhysicsWorld>(); }

// Refuses a gravity with a non-finite part and keeps the old one; otherwise each dynamic body is
// made to take the new value and woken.
void PhysicsWorld::setGravity(Vec3 gravity) {
    if (!finite(gravity)) {
        log::warn("physics", "gravity ({}, {}, {}) refused; it stays as it was", gravity.x, gravity.y, gravity.z);
        return;
    }
    m_gravity = gravity;
    m_world->setGravity(toBt(gravity));
    for (ColliderBody* b : m_bodies)
        if (b->isDynamic()) {
            // -1 matches neither 0 nor 1, so syncRigidbody sees a difference and sets the body's
            // own gravity again, zero for one with useGravity off.
            b->gravityFor = -1;  // re-applied at the next step
            b->rigid()->activate(true);
        }
}

// From here on, removeCollider sends no exit reports and Rigidbodies are not passed to other
// colliders of their object.
void PhysicsWorld::onSceneEnding() { m_ending = true; }

// ---------------------------------------------------------------------------------------
// Colliders entering and leaving.

void PhysicsWorld::addCollider(Collider& c) {
    // The body is made at the first entry and kept by the collider, so leaving and entering again
    // reuses its shape and object.
    if (!c.m_body) c.m_body = std::make_unique<ColliderBody>(c);
    ColliderBody& b = *c.m_body;
    // A waiting collider has its world set too, so a second call cannot list it twice.
    if (b.world) return;
    b.world = this;
    if (!c.m_following) {
        c.transform().addFollower(c);
        c.m_following = true;
    }
    // With an unusable shape or pose the collider still belongs to this world, but outside Bullet;
    // fixedStep tries it again through retryWaiting.
    if (!prepare(b)) {
        m_waiting.push_back(&b);
        return;
    }
    insert(b);
}

// Takes a collider out whether it is simulated or still waiting. The lists, the world link and the
// Rigidbody link are settled before dropPairs runs callbacks, so code called from there finds the
// body already gone.
void PhysicsWorld::removeCollider(Collider& c) {
    ColliderBody& b = *c.m_body;
    const bool wasIn = b.inWorld;
    unqueuePose(b);
    std::erase(m_waiting, &b);
    if (wasIn) {
        extract(b);
        std::erase(m_bodies, &b);
        std::erase(m_triggers, &b);
        if (b.listedMover) std::erase(m_movers, &b);
        b.listedMover = false;
    }
    b.world = nullptr;
    b.inWorld = false;
    Rigidbody* carried = b.rigidbody;
    if (carried) {
        carried->m_carrier = nullptr;
        b.rigidbody = nullptr;
    }
    if (!wasIn) return;
    // A key holds a serial in each half, so both are compared. Erasing keeps the rest sorted,
    // which the binary search in gatherContacts relies on.
    std::erase_if(m_contactKeys, [s = b.serial](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; });
    dropPairs(b, !m_ending);
    // Another collider of the object may take the Rigidbody over.
    if (carried && carried->m_on && !m_ending) refreshBodies(carried->sceneObject());
}

// The same removal as removeCollider, but silent: no exit callbacks run and the Rigidbody is not
// offered to another collider.
void PhysicsWorld::forget(Collider& c) {
    ColliderBody& b = *c.m_body;
    unqueuePose(b);
    std::erase(m_waiting, &b);
    if (b.inWorld) {
        extract(b);
        std::erase(m_bodies, &b);
        std::erase(m_triggers, &b);
        if (b.listedMover) std::erase(m_movers, &b);
        b.listedMover = false;
        std::erase_if(m_contactKeys, [s = b.serial](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; });
        dropPairs(b, false);
    }
    if (b.rigidbody) b.rigidbody->m_carrier = nullptr;
    b.rigidbody = nullptr;
    b.world = nullptr;
    b.inWorld = false;
}

// Builds shape and object from the collider as it is now; false (logged once) when the
// shape or the pose is unusable.
bool PhysicsWorld::prepare(ColliderBody& b) {
    // The order matters. buildShape fills b.built, and desiredCarrier reads both that and
    // b.trigger, so shape and trigger flag must be set before buildObject.
    Collider& c = *b.owner;
    const ColliderShape s = c.shape();
    if (s.kind == ColliderShape::Kind::None) {
        if (!b.warnedShape)
            log::warn("physics", "{} on '{}': {}; it takes no part until that is fixed", c.typeName(),
                      c.sceneObject().path(), s.problem ? s.problem : "its shape is unusable");
        b.warnedShape = true;
        return false;
    }
    Vec3 position;
    Quat rotation;
    // The pose is checked first, so a collider with a bad position does not have its shape built
    // at each retry.
    if (!worldPose(b, s, position, rotation) || !buildShape(b, s)) return false;
    b.warnedShape = false;
    b.trigger = c.isTrigger;
    buildObject(b, desiredCarrier(b));
    // Setting the interpolation pose to the same value, and stepPosition below, keeps the jump to
    // the starting place from counting as motion.
    b.object->setWorldTransform(btTransform(toBt(rotation), toBt(position)));
    b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
    b.transformVersion = c.transform().version();
    b.stepPosition = position;
    b.velocity = Vec3(0.0f);
    return true;
}

// Makes or updates the Bullet shape for `s`. When the class is unchanged, boxes, spheres and
// capsules are rewritten at the same address; syncFields then needs no re-entry into Bullet. False
// leaves b.built as it was.
bool PhysicsWorld::buildShape(ColliderBody& b, const ColliderShape& s) {
    const bool inPlace = b.shape && sameShapeClass(s, b.built);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Bullet boxes take half extents: a size of (2, 4, 6) becomes (1, 2, 3).
            const btVector3 half = toBt(s.size * 0.5f);
            if (inPlace) static_cast<btBoxShape&>(*b.shape) = btBoxShape(half);
            else b.shape = std::make_unique<btBoxShape>(half);
            break;
        }
        case ColliderShape::Kind::Sphere:
            if (inPlace) static_cast<btSphereShape&>(*b.shape).setUnscaledRadius(s.size.x);
            else b.shape = std::make_unique<btSphereShape>(s.size.x);
            break;
        // size.x is the radius and size.y the full height. Radius 0.5 and height 2 leave a
        // cylinder of 1; height 0.8 would leave -0.2, which is raised to 0 and gives a ball.
        case ColliderShape::Kind::Capsule: {
            // Bullet's capsule height leaves out the caps.
            const float cylinder = std::max(0.0f, s.size.y - 2.0f * s.size.x);
            if (inPlace) rewriteCapsule(*b.shape, s.axis, s.size.x, cylinder);
            else b.shape = makeCapsule(s.axis, s.size.x, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (std::string problem = s.mesh->problem(); !problem.empty()) {
                if (!b.warnedShape)
                    log::warn("physics", "{} on '{}': mesh '{}' is unusable: {}; it takes no part until that is fixed",
                              b.owner->typeName(), b.owner->sceneObject().path(), s.mesh->name(), problem);
                b.warnedShape = true;
                return false;
            }
            // The triangle data is fetched again just when the mesh or its version differs; a
            // change of scale needs a new wrapper alone.
            if (!b.meshData || b.built.meshId != s.meshId || b.built.meshVersion != s.meshVersion)
                b.meshData = meshShape(*s.mesh);
            // The new wrapper is allocated before the old one is freed, so its address differs,
            // and syncFields uses that to notice that a mesh shape was replaced.
            b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(b.meshData->shape.get(), toBt(s.meshScale));
            break;
        }
        case ColliderShape::Kind::None: return false;
    }
    // Recorded after success, so a shape that failed keeps differing from b.built and is looked at
    // again.
    b.built = s;
    if (b.object) {
        b.object->setCollisionShape(b.shape.get());
        // Inertia depends on the shape, so a dynamic body gets it anew for its unchanged mass. A
        // massFor of -1 means syncRigidbody has yet to set one.
        if (btRigidBody* r = b.rigid(); r && !r->isStaticOrKinematicObject() && b.massFor > 0) {
            btVector3 inertia(0, 0, 0);
            b.shape->calculateLocalInertia(b.massFor, inertia);
            r->setMassProps(b.massFor, inertia);
            r->updateInertiaTensor();
        }
    }
    return true;
}

// Gives the body a btRigidBody when it carries a Rigidbody and a plain collision object otherwise,
// replacing the object when that kind changes. The old object must be out of the Bullet world
// first, since it may be destroyed here.
void PhysicsWorld::buildObject(ColliderBody& b, Rigidbody* carrier) {
    const bool wantRigid = carrier != nullptr;
    if (!b.object || (b.rigid() != nullptr) != wantRigid) {
        // A body that changes kind stays where it was.
        btTransform pose = b.object ? b.object->getWorldTransform() : btTransform::getIdentity();
        if (wantRigid) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
            b.object = std::make_unique<btRigidBody>(info);
        } else {
            b.object = std::make_unique<btCollisionObject>();
            b.object->setCollisionShape(b.shape.get());
        }
        b.object->setUserPointer(&b);
        b.object->setWorldTransform(pose);
        b.object->setInterpolationWorldTransform(pose);
        // No valid setting equals -1, so syncRigidbody writes each of these to the fresh object.
        b.massFor = -1;
        b.kinematicFor = -1;
        b.gravityFor = -1;
        b.dragFor = b.angularDragFor = b.dampingStepFor = -1;
    }
    if (b.rigidbody && b.rigidbody != carrier) b.rigidbody->m_carrier = nullptr;
    b.rigidbody = carrier;
    if (carrier) {
        // A body with a Rigidbody counts as a mover from the start, even before its first motion.
        markMover(b);
        carrier->m_carrier = &b;
        // Noted as already written, so syncRigidbody does not take it for an edit; the velocity is
        // set directly two lines below.
        b.writtenVelocity = carrier->velocity;
        syncRigidbody(b);
        if (finite(carrier->velocity)) b.rigid()->setLinearVelocity(toBt(carrier->velocity));
    }
    b.group = groupOf(b);
}

void PhysicsWorld::insert(ColliderBody& b) {
    // Each entry gets a new serial, so keys left from an earlier stay cannot match this one.
    b.serial = m_nextSerial++;
    b.inWorld = true;
    // Forces a full field check at the next fixed step, whatever was noted during an earlier stay.
    b.fieldsKnown = false;
    b.transformTouched = true;
    // Marks the body as changed now, so trigger pairs with it get an exact test and not an older
    // answer.
    b.changedStep = m_step;
    m_bodies.push_back(&b);
    if (b.trigger) m_triggers.push_back(&b);
    // `mover` outlasts a removal while `listedMover` does not, so a returning mover is listed
    // again here.
    if (b.mover && !b.listedMover) {
        b.listedMover = true;
        m_movers.push_back(&b);
    }
    addToBullet(b);
}

// Works out the collision flags from the trigger and Rigidbody state and enters the object. The
// flags are set first because addRigidBody picks its default collision filter by whether the body
// is static or kinematic.
void PhysicsWorld::addToBullet(ColliderBody& b) {
    stillChanged();
    btCollisionObject& o = *b.object;
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet still finds the overlaps of such an object but pushes nothing apart.
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    btRigidBody* r = b.rigid();
    if (r && b.rigidbody && b.rigidbody->isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!r) flags |= btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    if (r) {
        m_world->addRigidBody(r);
        // A kinematic body stays awake so Bullet derives its velocity from its moves.
        if (r->isKinematicObject()) r->forceActivationState(DISABLE_DEACTIVATION);
        else r->activate(true);
    } else {
        m_world->addCollisionObject(&o);
        // A still collider starts asleep, so it keeps no neighbour awake.
        o.forceActivationState(ISLAND_SLEEPING);
    }
    // With updates of all boxes turned off, Bullet skips sleeping objects, so the box is set
    // explicitly.
    m_world->updateSingleAabb(&o);
}

void PhysicsWorld::extract(ColliderBody& b) {
    stillChanged();
    // An object without a broadphase handle is not in the world, so a second call does nothing.
    // For a rigid body, removeCollisionObject passes on to removeRigidBody.
    if (b.object && b.object->getBroadphaseHandle()) m_world->removeCollisionObject(b.object.get());
}

// Replaces the Bullet side while the body keeps its serial and its place in the lists, so existing
// contact keys and trigger pairs stay valid. extract comes first because buildObject may destroy
// the object.
void PhysicsWorld::rebuild(ColliderBody& b) {
    extract(b);
    buildObject(b, desiredCarrier(b));
    addToBullet(b);
    b.changedStep = m_step;
}

// Chooses the Rigidbody this collider should carry, or null. Triggers and triangle meshes carry
// none; for the rest it must be on the collider's own object, switched on, and free or already
// carried by this same body.
Rigidbody* PhysicsWorld::desiredCarrier(const ColliderBody& b) const {
    if (b.trigger || b.built.kind == ColliderShape::Kind::Mesh) return nullptr;
    Rigidbody* rb = b.owner->sceneObject().getComponent<Rigidbody>();
    if (!rb || !rb->m_on) return nullptr;
    // The first collider of the object to enter the world carries it.
    if (rb->m_carrier && rb->m_carrier != &b) return nullptr;
    return rb;
}

// Handle index of the nearest switched-on Rigidbody, looking from the object itself upwards, or 0
// without one. Colliders on a car's child objects thus share the index of the Rigidbody on the
// car, unless one nearer takes precedence.
uint32_t PhysicsWorld::groupOf(const ColliderBody& b) const {
    for (SceneObject* o = &b.owner->sceneObject(); o; o = o->parentObject())
        if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->m_on) return rb->handle().index;
    return 0;
}

// Rechecks the colliders of `object` and of its descendants, because a Rigidbody switched on or
// off changes the group of everything beneath it. For a descendant null is just a reason to
// rebuild: rebuild asks desiredCarrier again, so a child keeps a Rigidbody of its own.
void PhysicsWorld::refreshBodies(SceneObject& object) {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        ColliderBody& b = *m_bodies[i];
        SceneObject& o = b.owner->sceneObject();
        if (&o != &object && !o.transform().isChildOf(&object.transform())) continue;
        Rigidbody* carrier = &o == &object ? desiredCarrier(b) : nullptr;
        if (carrier != b.rigidbody || (b.rigid() != nullptr) != (carrier != nullptr) || groupOf(b) != b.group) rebuild(b);
    }
}

// Cuts the link in both directions, then rebuilds the object's colliders. desiredCarrier goes by
// m_on, so a Rigidbody still switched on at this point would be taken up again.
void PhysicsWorld::releaseRigidbody(Rigidbody& rb) {
    ColliderBody* b = rb.m_carrier;
    if (!b) return;
    b->rigidbody = nullptr;
    rb.m_carrier = nullptr;
    SceneObject& o = rb.sceneObject();
    // An object on its way out takes its colliders with it; nothing to rebuild.
    if (!o.activeInHierarchy() || o.isPendingDestroy() || m_ending) return;
    refreshBodies(o);
}

// Leave reports for every volume the body is in, at once, then forgets its pairs.
void PhysicsWorld::dropPairs(ColliderBody& b, bool report) {
    // Reports may remove more colliders (and come back here): each call works on its own
    // tail of m_leaving.
    const size_t first = m_leaving.size();
    for (const TriggerPair& p : m_pairs)
        if ((p.trigger == &b || p.other == &b) && p.touching) m_leaving.push_back(p);
    // Erased before callbacks run: pairTouching then answers false for these pairs, and a nested
    // call cannot report them a second time.
    std::erase_if(m_pairs, [&](const TriggerPair& p) { return p.trigger == &b || p.other == &b; });
    if (report)
        for (size_t i = first; i < m_leaving.size(); ++i) {
            // Copied because a nested call may grow m_leaving and move its storage.
            const TriggerPair p = m_leaving[i];
            deliver(p.trigger->owner->sceneObject(), "onTriggerExit", kTriggerExitHook, [&](Component& c) { c.onTriggerExit(*p.other->owner); });
            deliver(p.other->owner->sceneObject(), "onTriggerExit", kTriggerExitHook, [&](Component& c) { c.onTriggerExit(*p.trigger->owner); });
        }
    // Cuts back to where this call began. If the outer call holds entries 0 and 1, a nested one
    // starts at 2 and returns the size to 2, so the outer loop goes on undisturbed.
    m_leaving.resize(first);
}

// ---------------------------------------------------------------------------------------
// Following transforms and fields.

bool PhysicsWorld::worldPose(ColliderBody& b, const ColliderShape& s, Vec3& position, Quat& rotation) {
    // Places the shape's centre in the world. An upright shape drops the object's rotation, but
    // its offset still turns with the object: with offset (0, 1, 0) and a quarter turn about Z,
    // the centre lies at (-1, 0, 0) from the object while the shape stands straight.
    const Transform& t = b.owner->transform();
    const Quat objectRotation = t.rotation();
    rotation = s.upright ? Quat(1, 0, 0, 0) : objectRotation;
    position = t.position() + objectRotation * s.offset;
    const bool ok = finite(position) && std::abs(position.x) < kMaxCoordinate && std::abs(position.y) < kMaxCoordinate &&
                    std::abs(position.z) < kMaxCoordinate && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
                    std::isfinite(rotation.y) && std::isfinite(rotation.z);
    if (!ok && !b.warnedPose)
        log::warn("physics", "{} on '{}': its position ({}, {}, {}) is not finite or too far out; it stays where it was",
                  b.owner->typeName(), b.owner->sceneObject().path(), position.x, position.y, position.z);
    // A good pose clears the flag, so the next bad one is logged again.
    b.warnedPose = !ok;
    return ok;
}

// Moves the Bullet object to its transform if the version differs. In a fixed step it also derives
// the velocity of bodies that are not dynamic; a query passes fixed as false and dt as 0 and stops
// before that division.
void PhysicsWorld::syncPose(ColliderBody& b, bool fixed, float dt) {
    const uint64_t version = b.owner->transform().version();
    if (version != b.transformVersion) {
        // Noted even if the pose is then refused, so a bad pose is not tried again until the
        // transform changes.
        b.transformVersion = version;
        Vec3 position;
        Quat rotation;
        if (worldPose(b, b.built, position, rotation)) {
            const btTransform pose(toBt(rotation), toBt(position));
            btRigidBody* r = b.rigid();
            if (r && !r->isStaticOrKinematicObject()) {
                // A simulated body set by its transform is moved there, keeping its velocity.
                r->setCenterOfMassTransform(pose);
                r->activate(true);
            } else {
                // Kinematic bodies keep their previous pose as Bullet's interpolation
                // transform, from which it derives their velocity.
                b.object->setWorldTransform(pose);
                if (!r) b.object->setInterpolationWorldTransform(pose);
            }
            m_world->updateSingleAabb(b.object.get());
            // Stays set through queries until the next fixed step, so a move made before a query
            // still counts as motion in that step.
            b.movedThisStep = true;
            markMover(b);
            b.changedStep = m_step;
        }
    }
    if (!fixed || b.isDynamic()) return;
    const Vec3 position = toVec(b.object->getWorldTransform().getOrigin());
    // Covers all movement since the last fixed step: 0.1 units in a step of 0.02 gives a speed of
    // 5.
    b.velocity = (position - b.stepPosition) / dt;
    b.stepPosition = position;
    if (!b.rigid()) {
        // Moved colliders wake the simulated bodies they touch; still ones stay asleep and
        // cost nothing.
        btCollisionObject& o = *b.object;
        int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.setCollisionFlags(flags | (b.movedThisStep ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                     : btCollisionObject::CF_STATIC_OBJECT));
        o.forceActivationState(b.movedThisStep ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
    // The next fixed step without a move therefore turns a plain collider back into a static,
    // sleeping one.
    b.movedThisStep = false;
}

// Edits of shape fields, isTrigger and the Rigidbody; false when the shape became unusable.
bool PhysicsWorld::syncFields(ColliderBody& b) {
    const ColliderShape s = b.owner->shape();
    if (s.kind == ColliderShape::Kind::None) return false;
    if (!sameShape(s, b.built)) {
        const bool inPlace = sameShapeClass(s, b.built);
        // A mesh keeps its class but gets a new wrapper, so the address is compared as well as the
        // class.
        const btCollisionShape* before = b.shape.get();
        if (!buildShape(b, s)) return false;
        if (!inPlace || b.shape.get() != before) {
            // Bullet's contact algorithms belong to a shape class: a new shape re-enters.
            extract(b);
            addToBullet(b);
        } else {
            m_world->updateSingleAabb(b.object.get());
        }
        b.transformVersion = 0;  // the offset may have changed
        // Lets a still collider past the test in syncAll, so its pose is taken with the new offset
        // in the same pass.
        b.transformTouched = true;
        poseChanged(b);
        b.changedStep = m_step;
        stillChanged();
    }
    if (b.owner->isTrigger != b.trigger) {
        // Old pairs end before the flag flips, because the body is about to move to the other side
        // of its pairs.
        dropPairs(b, true);
        // Set before rebuild, which reads it to choose the carrier and the collision flags.
        b.trigger = b.owner->isTrigger;
        if (b.trigger) m_triggers.push_back(&b);
        else std::erase(m_triggers, &b);
        rebuild(b);
    }
    if (b.rigidbody) syncRigidbody(b);
    return true;
}

// True when nothing the shape is made from changed since it was last checked, for the
// colliders that never moved (a moving one's transform changes anyway) and carry no body.
bool PhysicsWorld::fieldsUnchanged(const ColliderBody& b) const {
    // A cheap check that lets syncAll skip syncFields. Doubtful cases return false, which costs a
    // full comparison and loses no edit.
    if (!b.fieldsKnown || b.mover || b.rigidbody || b.transformTouched) return false;
    const Collider& c = *b.owner;
    if (c.isTrigger != b.trigger || !sameBits(c.center, b.fieldsCenter))
        return false;
    const ShapeFields now = c.shapeFields();
    for (int i = 0; i < 4; ++i)
        if (!sameBits(now.values[i], b.fields.values[i])) return false;
    // Covers shapes made from another object: the same source with a new version counts as a
    // change.
    return now.source == b.fields.source && now.sourceVersion == b.fields.sourceVersion;
}

// Called after syncFields succeeded, so the snapshot stands for values already taken over.
void PhysicsWorld::noteFields(ColliderBody& b) {
    const Collider& c = *b.owner;
    b.fieldsCenter = c.center;
    b.fields = c.shapeFields();
    b.fieldsKnown = true;
}

// Carries edits of the Rigidbody into Bullet, each group of settings just when it differs from
// what was last written. Values Bullet changes itself come back through writeBack.
void PhysicsWorld::syncRigidbody(ColliderBody& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& r = *b.rigid();
    const int kinematic = rb.isKinematic ? 1 : 0;
    float mass = rb.mass;
    // Written as a negation so that NaN fails too. Masses of 0, -2, NaN and 1e7 are each replaced
    // by 1.
    if (!(mass > 0 && mass < 1e7f)) {
        if (!b.warnedMass)
            log::warn("physics", "Rigidbody on '{}': mass {} is not a usable weight; it moves as mass 1",
                      rb.sceneObject().path(), mass);
        b.warnedMass = true;
        mass = 1.0f;
    } else {
        b.warnedMass = false;
    }
    if (kinematic != b.kinematicFor || !sameBits(mass, b.massFor)) {
        const bool inBullet = r.getBroadphaseHandle() != nullptr;
        // A switch between kinematic and dynamic takes the body out and adds it again at the end,
        // since its flags and collision filter are chosen on entry. A kinematicFor of -1 marks a
        // fresh object that has nothing to switch from.
        if (inBullet && kinematic != b.kinematicFor && b.kinematicFor != -1) m_world->removeRigidBody(&r);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) b.shape->calculateLocalInertia(mass, inertia);
        // Bullet takes mass 0 as immovable by forces, which suits a kinematic body; massFor still
        // keeps the Rigidbody's own mass.
        r.setMassProps(kinematic ? 0 : mass, inertia);
        r.updateInertiaTensor();
        const bool reAdd = inBullet && kinematic != b.kinematicFor && b.kinematicFor != -1;
        b.kinematicFor = kinematic;
        b.massFor = mass;
        if (kinematic) r.setLinearVelocity(btVector3(0, 0, 0));
        if (reAdd) addToBullet(b);
    }
    const int gravity = rb.useGravity ? 1 : 0;
    if (gravity != b.gravityFor) {
        if (gravity) {
            // The disable flag keeps Bullet from putting world gravity over the body's own when it
            // is added or world gravity changes.
            r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(toBt(m_gravity));
        } else {
            r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(btVector3(0, 0, 0));
        }
        b.gravityFor = gravity;
    }
    // Damping is computed for one step length, so a new dt needs new values even when both drags
    // are unchanged.
    if (!sameBits(rb.drag, b.dragFor) || !sameBits(rb.angularDrag, b.angularDragFor) || m_lastDt != b.dampingStepFor) {
        if (!(rb.drag >= 0) || !(rb.angularDrag >= 0))
            log::warn("physics", "Rigidbody on '{}': drag {} and angularDrag {} must not be negative; taken as 0",
                      rb.sceneObject().path(), rb.drag, rb.angularDrag);
        r.setDamping(dampingFor(rb.drag, m_lastDt), dampingFor(rb.angularDrag, m_lastDt));
        b.dragFor = rb.drag;
        b.angularDragFor = rb.angularDrag;
        b.dampingStepFor = m_lastDt;
    }
    // writtenVelocity is the value last exchanged with Bullet, so a difference means that other
    // code assigned a velocity.
    if (!sameBits(rb.velocity, b.writtenVelocity)) {
        if (finite(rb.velocity) && glm::length(rb.velocity) < kMaxCoordinate) {
            if (!kinematic) {
                r.setLinearVelocity(toBt(rb.velocity));
                r.activate(true);
            }
            // Also noted for a kinematic body, whose motion comes from its transform, so the same
            // value is not handled again.
            b.writtenVelocity = rb.velocity;
        } else {
            log::warn("physics", "Rigidbody on '{}': velocity ({}, {}, {}) refused", rb.sceneObject().path(),
                      rb.velocity.x, rb.velocity.y, rb.velocity.z);
            // Restoring the last good value makes the two equal again, so a refused velocity is
            // logged once.
            rb.velocity = b.writtenVelocity;
        }
    }
}

void PhysicsWorld::syncAll(bool fixed, float dt) {
    // Every pose is taken here: what changes from now on is queued afresh.
    for (ColliderBody* b : m_poseQueue) b->poseQueued = false;
    m_poseQueue.clear();
    // Reports from field edits may add or remove colliders: walk a copy.
    m_syncList.assign(m_bodies.begin(), m_bodies.end());
    // Most bodies are still and cost only the reading of body and collider: fetched ahead,
    // the body some places on, its collider nearer.
    constexpr size_t kBodyAhead = 8, kColliderAhead = 4;
    const size_t count = m_syncList.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kBodyAhead < count) __builtin_prefetch(m_syncList[i + kBodyAhead]);
        if (i + kColliderAhead < count) {
            // Reading `owner` touches the body, which was fetched four places earlier; the
            // collider itself is not read here.
            const char* collider = reinterpret_cast<const char*>(m_syncList[i + kColliderAhead]->owner);
            __builtin_prefetch(collider);
            __builtin_prefetch(collider + 64);  // the fields of the shape's own type
        }
        ColliderBody* b = m_syncList[i];
        // A callback earlier in this walk may have removed the body since the copy was made.
        if (!b->inWorld) continue;
        if (fixed && !fieldsUnchanged(*b)) {
            if (!syncFields(*b)) {
                makeWait(*b);
                continue;
            }
            noteFields(*b);
        }
        // A collider that never moved and whose transform is as it was has nothing to take.
        if (b->mover || (b->transformTouched && b->owner->transform().version() != b->transformVersion))
            syncPose(*b, fixed, dt);
        if (fixed) b->transformTouched = false;
        if (fixed && b->mover) keepMoving(*b);
    }
}

// Bullet's broadphase moves a box that has stayed still for two steps into its tree of
// resting boxes, and back into the moving tree when it moves again, allocating tree nodes
// on each change. A collider that moves now and then (a monster waiting at a waypoint, a
// door, a body coming to rest) keeps its place in the moving tree instead: re-stating an
// unchanged box costs little and allocates nothing. Colliders that never move stay at rest.
void PhysicsWorld::keepMoving(ColliderBody& b) {
    auto* proxy = static_cast<btDbvtProxy*>(b.object->getBroadphaseHandle());
    if (proxy) m_impl->broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &m_impl->dispatcher);
}

// A collider whose shape became unusable leaves the world until it is usable again.
void PhysicsWorld::makeWait(ColliderBody& b) {
    // removeCollider clears b.world and erases the body from m_waiting, so both are set again
    // after it. With the world set, addCollider leaves the body alone and retryWaiting brings it
    // back.
    Collider& c = *b.owner;
    const ColliderShape s = c.shape();
    if (!b.warnedShape)
        log::warn("physics", "{} on '{}': {}; it takes no part until that is fixed", c.typeName(), c.sceneObject().path(),
                  s.problem ? s.problem : "its shape is unusable");
    b.warnedShape = true;
    removeCollider(c);
    b.world = this;
    m_waiting.push_back(&b);
}

void PhysicsWorld::retryWaiting() {
    for (size_t i = 0; i < m_waiting.size();) {
        ColliderBody& b = *m_waiting[i];
        if (prepare(b)) {
            // Erasing moves the next body into position i, so i does not advance: with A, B, C and
            // B ready, C is looked at next in slot 1.
            m_waiting.erase(m_waiting.begin() + long(i));
            insert(b);
        } else {
            ++i;
        }
    }
}

// A collider that moves once may move again: it leaves the still neighbours of the
// trigger volumes and is tested against them one by one in every step.
void PhysicsWorld::markMover(ColliderBody& b) {
    if (b.mover) return;
    b.mover = true;
    stillChanged();
    // A body outside the world is just marked; insert lists it on entry.
    if (b.inWorld && !b.listedMover) {
        b.listedMover = true;
        m_movers.push_back(&b);
    }
}

// The flag keeps a body to one queue entry however often its transform changes.
void PhysicsWorld::poseChanged(ColliderBody& b) {
    if (b.poseQueued) return;
    b.poseQueued = true;
    m_poseQueue.push_back(&b);
}

// A departing body must leave the queue, which holds plain pointers that the next query would
// follow.
void PhysicsWorld::unqueuePose(ColliderBody& b) {
    if (!b.poseQueued) return;
    std::erase(m_poseQueue, &b);
    b.poseQueued = false;
}

// Only the bodies whose transforms changed since the last step or query: a query costs the
// same however many colliders the world holds.
void PhysicsWorld::syncBeforeQuery() {
    for (ColliderBody* b : m_poseQueue) {
        b->poseQueued = false;
        // Moves the object and its box but leaves velocity and stepPosition to the next fixed
        // step.
        if (b->inWorld) syncPose(*b, false, 0);
    }
    m_poseQueue.clear();
}

// Copies Bullet's results to the transforms and Rigidbodies of dynamic bodies. A body may have
// lost its Rigidbody without being rebuilt, hence the second test.
void PhysicsWorld::writeBack() {
    for (ColliderBody* b : m_bodies) {
        if (!b->isDynamic() || !b->rigidbody) continue;
        btRigidBody& r = *b->rigid();
        Rigidbody& rb = *b->rigidbody;
        // A sleeping body has not moved, so its transform is left alone and its version stays the
        // same.
        if (r.isActive()) {
            const btTransform& pose = r.getWorldTransform();
            const Quat rotation = toQuat(pose.getRotation());
            Transform& t = b->owner->transform();
            t.setRotation(rotation);
            // Undoes worldPose: a body centre at (0, 3, 0) with offset (0, 1, 0) and no rotation
            // puts the object at (0, 2, 0).
            t.setPosition(toVec(pose.getOrigin()) - rotation * b->built.offset);
            // Taken after both writes, so syncPose does not mistake this result for an outside
            // move.
            b->transformVersion = t.version();
            b->changedStep = m_step;
        }
        rb.velocity = toVec(r.getLinearVelocity());
        b->writtenVelocity = rb.velocity;
    }
}

// ---------------------------------------------------------------------------------------
// The step and its reports.

void PhysicsWorld::fixedStep(float dt) {
    // Refuses zero, negative, NaN and infinite steps, since velocities and damping divide by dt.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Step length and number are set before syncing: syncRigidbody computes damping from m_lastDt,
    // and changes are stamped with m_step.
    m_lastDt = dt;
    ++m_step;
    retryWaiting();
    syncAll(true, dt);
    m_impl->preSolve.clear();
    // With a maximum of 0 substeps, Bullet makes one step of exactly dt and keeps no leftover
    // time.
    m_world->stepSimulation(dt, 0, dt);
    // Before gathering, so the trigger tests see the bodies changed by this step and callbacks
    // read current transforms and velocities.
    writeBack();
    m_reports.clear();
    gatherContacts();
    gatherTriggers();
    deliverReports();
}

// Notes for each touching manifold how fast body 1 moves relative to body 0 at the deepest
// contact, for gatherContacts to use. Afterwards the solver will have altered those velocities.
void PhysicsWorld::capturePreSolve(btPersistentManifold** manifolds, int count) {
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = manifolds[i];
        if (m->getNumContacts() == 0) continue;
        // Distance is negative inside: of 0.01, -0.03 and -0.01, the second is deepest.
        int deepest = 0;
        for (int k = 1; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        const btManifoldPoint& p = m->getContactPoint(deepest);
        const btVector3 rel =
            velocityAt(m->getBody1(), p.getPositionWorldOnB()) - velocityAt(m->getBody0(), p.getPositionWorldOnA());
        m_impl->preSolve.push_back({m, toVec(rel)});
    }
}

// Reduces Bullet's manifolds to one contact per pair and reports the pairs that were not in
// contact in the previous step. A pair that parts for a step and meets again is reported again.
void PhysicsWorld::gatherContacts() {
    m_contacts.clear();
    const int count = m_impl->dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = m_impl->dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps a manifold for near neighbours too, so an empty one means no contact.
        if (m->getNumContacts() == 0) continue;
        ColliderBody* a = ColliderBody::of(m->getBody0());
        ColliderBody* b = ColliderBody::of(m->getBody1());
        if (!a || !b || a->trigger || b->trigger || !a->inWorld || !b->inWorld) continue;
        int deepest = 0;
        for (int k = 1; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        const btManifoldPoint& p = m->getContactPoint(deepest);
        Vec3 relative;
        auto found = std::find_if(m_impl->preSolve.begin(), m_impl->preSolve.end(),
                                  [m](const Impl::PreSolve& s) { return s.manifold == m; });
        // A manifold without a noted velocity falls back to the velocities after the step.
        if (found != m_impl->preSolve.end()) relative = found->relativeVelocity;
        else relative = toVec(velocityAt(m->getBody1(), p.getPositionWorldOnB()) - velocityAt(m->getBody0(), p.getPositionWorldOnA()));
        Contact c{0, a, b, relative, toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                  toVec(p.m_normalWorldOnB)};
        // The earlier entrant is `a`, so keys and report order do not depend on Bullet's.
        if (a->serial > b->serial) {
            std::swap(c.a, c.b);
            c.relativeVelocity = -c.relativeVelocity;
            c.normalOnB = -c.normalOnB;
        }
        c.key = pairKey(c.a->serial, c.b->serial);
        m_contacts.push_back(c);
    }
    std::sort(m_contacts.begin(), m_contacts.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    m_contactKeysNext.clear();
    for (const Contact& c : m_contacts) {
        // Two colliders can share several manifolds; after sorting they lie side by side and the
        // first one stands for the pair.
        if (!m_contactKeysNext.empty() && m_contactKeysNext.back() == c.key) continue;
        m_contactKeysNext.push_back(c.key);
        // With keys 5 and 9 from the last step and 5 and 12 now, just 12 is reported.
        if (!std::binary_search(m_contactKeys.begin(), m_contactKeys.end(), c.key))
            m_reports.push_back({ReportKind::Collision, c.key, c.a, c.b, c.relativeVelocity, c.point, c.normalOnB});
    }
    std::swap(m_contactKeys, m_contactKeysNext);
}

// A collider that may touch a trigger volume: the other side of a pair.
bool PhysicsWorld::pairsWith(const ColliderBody& trigger, const ColliderBody* o) {
    // Leaves out the volume itself, other triggers and colliders on the same object. As two
    // triggers never pair, a pair has one possible key, with the trigger's serial first.
    return o && o != &trigger && !o->trigger && o->inWorld && &o->owner->sceneObject() != &trigger.owner->sceneObject();
}

// The still colliders whose broadphase boxes meet a trigger volume's box, as a search of the
// whole tree would find them, kept in the volume's own list: searched again only when the
// volume or a still collider changed.
void PhysicsWorld::refreshStillNear(ColliderBody& t, Vec3 aabbMin, Vec3 aabbMax) {
    if (t.stillNearGeneration == m_stillGeneration && sameBits(t.stillNearMin, aabbMin) && sameBits(t.stillNearMax, aabbMax))
        return;
    collectCandidates(aabbMin, aabbMax);
    t.stillNear.clear();
    // Movers are skipped here because gatherTriggers tests them separately; a pair would otherwise
    // be noted twice.
    for (const btCollisionObject* candidate : m_candidates)
        if (ColliderBody* o = ColliderBody::of(candidate); o && !o->mover && pairsWith(t, o))
            t.stillNear.push_back({o, pairKey(t.serial, o->serial), o->changedStep});
    t.stillNearGeneration = m_stillGeneration;
    t.stillNearMin = aabbMin;
    t.stillNearMax = aabbMax;
}

// Adds this step's state of one pair, reusing the last exact test where it still holds. m_pairs is
// sorted by key from the previous step, which the search needs.
void PhysicsWorld::notePair(ColliderBody& t, ColliderBody& o, uint64_t key, uint64_t otherChanged) {
    auto old = std::lower_bound(m_pairs.begin(), m_pairs.end(), key, [](const TriggerPair& p, uint64_t k) { return p.key < k; });
    TriggerPair next{key, &t, &o, m_step, false};
    // Neither moved nor changed since the last exact test: its answer stands.
    if (old != m_pairs.end() && old->key == key && std::max(t.changedStep, otherChanged) < old->testedStep) {
        next.touching = old->touching;
        // Carries the step of the real test forward, not the current one.
        next.testedStep = old->testedStep;
    } else {
        // A negative distance means overlap; surfaces that just meet at 0 do not count.
        next.touching = penetration(*t.object, *o.object) < 0;
    }
    // Pairs that are near but apart are kept too, so their answer can be reused next step.
    m_pairsNext.push_back(next);
}

// Collects the pairs of each volume, then compares them with the previous step's to find what
// entered, stayed or left.
void PhysicsWorld::gatherTriggers() {
    m_pairsNext.clear();
    for (ColliderBody* t : m_triggers) {
        // The box comes from the shape's present pose rather than from the broadphase's stored
        // box.
        btVector3 lo, hi;
        t->object->getCollisionShape()->getAabb(t->object->getWorldTransform(), lo, hi);
        refreshStillNear(*t, toVec(lo), toVec(hi));
        for (const ColliderBody::StillNeighbour& n : t->stillNear) notePair(*t, *n.body, n.key, n.changedStep);
        // The movers one by one, against their boxes in the broadphase.
        const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
        for (ColliderBody* o : m_movers) {
            const auto* proxy = static_cast<const btDbvtProxy*>(o->object->getBroadphaseHandle());
            if (proxy && proxy->leaf && Intersect(volume, proxy->leaf->volume) && pairsWith(*t, o))
                notePair(*t, *o, pairKey(t->serial, o->serial), o->changedStep);
        }
    }
    // Both the walk below and the searches in m_pairs during the next step need key order.
    std::sort(m_pairsNext.begin(), m_pairsNext.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; });
    // Walk both sorted lists: enter, stay and leave are the differences.
    size_t i = 0, j = 0;
    // Always takes the smaller key. With pairs 1 and 4 touching before and 4 and 6 touching now,
    // this reports Leave for 1, Stay for 4 and Enter for 6.
    while (i < m_pairs.size() || j < m_pairsNext.size()) {
        const TriggerPair* before = i < m_pairs.size() ? &m_pairs[i] : nullptr;
        const TriggerPair* now = j < m_pairsNext.size() ? &m_pairsNext[j] : nullptr;
        if (before && now && before->key == now->key) {
            if (now->touching) m_reports.push_back({before->touching ? ReportKind::Stay : ReportKind::Enter, now->key, now->trigger, now->other, {}, {}, {}});
            else if (before->touching) m_reports.push_back({ReportKind::Leave, now->key, now->trigger, now->other, {}, {}, {}});
            ++i;
            ++j;
        } else if (now && (!before || now->key < before->key)) {
            if (now->touching) m_reports.push_back({ReportKind::Enter, now->key, now->trigger, now->other, {}, {}, {}});
            ++j;
        } else {
            // The boxes no longer meet, so the pair is missing from the new list, but its exit is
            // still owed if it was touching.
            if (before->touching) m_reports.push_back({ReportKind::Leave, before->key, before->trigger, before->other, {}, {}, {}});
            ++i;
        }
    }
    // Swapped before delivery, so pairTouching answers for this step.
    std::swap(m_pairs, m_pairsNext);
}

// False also for a pair that dropPairs erased, which is how later reports learn that a collider
// left.
bool PhysicsWorld::pairTouching(uint64_t key) const {
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key, [](const TriggerPair& p, uint64_t k) { return p.key < k; });
    return it != m_pairs.end() && it->key == key && it->touching;
}

// Calls one hook on each awake component of the object that implements it, and stops as soon as
// the object is inactive or about to be destroyed.
template <class F>
void PhysicsWorld::deliver(SceneObject& object, const char* hook, unsigned hookBit, F&& call) {
    // Most objects in a volume (walls, floors, furniture) have nothing that hears it.
    if (!(object.physicsHooks() & hookBit)) return;
    if (!object.activeInHierarchy() || object.isPendingDestroy()) return;
    const auto& components = object.components();
    // Goes by index and reads the size each time, because a callback may add components.
    for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.isAwake() || !(c.type().physicsHooks() & hookBit)) continue;
        Scene::guarded(c, hook, [&] { call(c); });
        // A report that deactivates its own object ends its reports.
        if (!object.activeInHierarchy() || object.isPendingDestroy()) return;
    }
}

// Sends each report to both sides, checking again before each side since an earlier callback may
// have removed a collider or ended a pair.
void PhysicsWorld::deliverReports() {
    for (size_t i = 0; i < m_reports.size(); ++i) {
        const Report r = m_reports[i];
        Collider& a = *r.a->owner;
        Collider& b = *r.b->owner;
        switch (r.kind) {
            case ReportKind::Collision: {
                if (!r.a->inWorld || !r.b->inWorld) break;
                // Bullet's normal on body B points towards A, out of the collider A has hit, so A
                // gets it as it is. The other side gets normal and relative velocity negated.
                const Collision toA{&b, &b.sceneObject(), r.relativeVelocity, r.point, r.normalOnB};
                deliver(a.sceneObject(), "onCollisionEnter", kCollisionEnterHook, [&](Component& c) { c.onCollisionEnter(toA); });
                if (!r.a->inWorld || !r.b->inWorld) break;
                const Collision toB{&a, &a.sceneObject(), -r.relativeVelocity, r.point, -r.normalOnB};
                deliver(b.sceneObject(), "onCollisionEnter", kCollisionEnterHook, [&](Component& c) { c.onCollisionEnter(toB); });
                break;
            }
            case ReportKind::Enter:
            case ReportKind::Stay: {
                const bool enter = r.kind == ReportKind::Enter;
                const char* hook = enter ? "onTriggerEnter" : "onTriggerStay";
                const unsigned bit = enter ? kTriggerEnterHook : kTriggerStayHook;
                // If the pair was dropped meanwhile, its exit has already been sent, and an enter
                // or stay must not follow it.
                if (!pairTouching(r.key)) break;
                deliver(a.sceneObject(), hook, bit, [&](Component& c) { enter ? c.onTriggerEnter(b) : c.onTriggerStay(b); });
                if (!pairTouching(r.key)) break;
                deliver(b.sceneObject(), hook, bit, [&](Component& c) { enter ? c.onTriggerEnter(a) : c.onTriggerStay(a); });
                break;
            }
            // Needs no check: dropPairs reports pairs that m_pairs holds as touching, and a pair
            // that has left is no longer one of them, so its exit is not sent twice.
            case ReportKind::Leave:
                deliver(a.sceneObject(), "onTriggerExit", kTriggerExitHook, [&](Component& c) { c.onTriggerExit(b); });
                deliver(b.sceneObject(), "onTriggerExit", kTriggerExitHook, [&](Component& c) { c.onTriggerExit(a); });
                break;
        }
    }
    m_reports.clear();
}

}  // namespace gloam
