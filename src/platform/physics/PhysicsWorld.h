#pragma once
// The physics of one scene: every scene gets one (a SceneService), reached by
// PhysicsWorld::of(scene). Colliders, rigid bodies and the character mover take part in
// it; components ask it ray casts, sphere casts and overlaps, and hear its reports.
//
// Steps. The run time calls fixedStep(dt) at its fixed rate with scaled time (none while
// paused). A step takes the poses of colliders whose transforms changed and any edited
// shape fields, simulates once, writes rigid bodies' poses back to their transforms, then
// delivers the reports of the step. Queries between steps see every transform as it is at
// the moment of the query: colliders hear of each change of their transforms, and a query
// brings only those that changed since the last step or query up to date.
//
// Reports go to every awake component of an object, enabled or not (so a report may
// enable a component), in component order, while the object is active and not being
// destroyed; each hears of the other collider.
//   Collision enter: a contact begins between two solid colliders of which at least one
//     carries a simulated Rigidbody. Both objects hear it (Collision.h).
//   Trigger enter, stay, leave: a trigger volume and a solid collider of another object
//     (two volumes never report each other), overlapping by their exact shapes, not their
//     bounding boxes. Enter in the first step they overlap (a collider that starts inside
//     hears it at the first step), stay in every later step while they still do, leave in
//     the first step they do not. Both objects hear each report.
//   Leaving the world inside a volume: when a collider or volume leaves the world while
//     they overlap (an object deactivated or destroyed, a collider disabled), the leave
//     report is delivered at that moment (a destroy takes effect at the end of its frame)
//     to whichever of the two objects is still active; an inactive object hears nothing.
//     Back in the world, an overlap is a new enter at the next step. Unloading the scene
//     reports nothing.
// Within a step, collision reports come first, then trigger reports, each in the order in
// which the colliders entered the world: a run is repeatable bit for bit.

#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/physics/PhysicsQueries.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btPersistentManifold;

namespace gloam {

class Collider;
class Rigidbody;
struct ColliderBody;
struct ColliderShape;

class PhysicsWorld : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of a scene, or nullptr for a scene built without services.
    static PhysicsWorld* of(Scene& scene);
    Scene& scene() const { return *m_scene; }

    Vec3 gravity() const { return m_gravity; }
    void setGravity(Vec3 gravity);

    // Queries. Directions need not be unit length; a maximum distance may be kUnlimited.
    // Rays and casts do not see a collider they start inside. Bad input (NaN, a negative
    // length) logs a line and finds nothing. Triggers are seen only with hitTriggers.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, RaycastHit& hit,
                 bool hitTriggers = false);
    // Every collider along the ray, nearest first, one hit each; returns the count. `hits`
    // is cleared first; with enough capacity reserved nothing is allocated.
    int raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, std::vector<RaycastHit>& hits,
                   bool hitTriggers = false);
    // The first collider that a sphere touches while it moves from `origin` along
    // `direction`; colliders that the sphere already overlaps at its start are not
    // reported, however far it goes.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layers, RaycastHit& hit,
                    bool hitTriggers = false);
    // The colliders overlapping a sphere, in the order they entered the world; returns the
    // count. `out` is cleared first; with enough capacity reserved nothing is allocated.
    int overlapSphere(Vec3 center, float radius, LayerMask layers, std::vector<Collider*>& out,
                      bool hitTriggers = false);
    // The box round the object's own colliders (not its children's) that take part in the
    // world, where a query now would find them; false when it has none. Every hit of a query
    // on the object lies in it.
    bool colliderBounds(const SceneObject& object, Vec3& min, Vec3& max);

    void fixedStep(float dt) override;
    void onSceneEnding() override;

    size_t colliderCount() const { return m_bodies.size(); }
    uint64_t stepCount() const { return m_step; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterMover;
    struct Impl;  // Bullet's pieces and the query scratch buffers

    struct TriggerPair {
        uint64_t key;
        ColliderBody* trigger;
        ColliderBody* other;
        uint64_t testedStep;
        bool touching;
    };
    struct Contact {
        uint64_t key;
        ColliderBody* a;
        ColliderBody* b;
        Vec3 relativeVelocity;  // b's minus a's
        Vec3 point;
        Vec3 normalOnB;  // from b toward a
    };
    enum class ReportKind : uint8_t { Collision, Enter, Stay, Leave };
    struct Report {
        ReportKind kind;
        uint64_t key;
        ColliderBody* a;  // the trigger, for trigger reports
        ColliderBody* b;
        Vec3 relativeVelocity;
        Vec3 point;
        Vec3 normalOnB;
    };
    struct SweepHit {
        ColliderBody* body = nullptr;
        float distance = 0;
        Vec3 point{0.0f};
        Vec3 normal{0.0f};  // out of the surface hit
    };

    // Colliders entering and leaving.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void forget(Collider& c);  // its destructor: out of the world without reports
    void refreshBodies(SceneObject& object);
    void releaseRigidbody(Rigidbody& rb);
    bool prepare(ColliderBody& b);
    bool buildShape(ColliderBody& b, const ColliderShape& s);
    void buildObject(ColliderBody& b, Rigidbody* carrier);
    void insert(ColliderBody& b);
    void addToBullet(ColliderBody& b);
    void extract(ColliderBody& b);
    void rebuild(ColliderBody& b);
    void makeWait(ColliderBody& b);
    void retryWaiting();
    Rigidbody* desiredCarrier(const ColliderBody& b) const;
    uint32_t groupOf(const ColliderBody& b) const;
    void dropPairs(ColliderBody& b, bool report);

    // Following transforms and fields.
    void syncAll(bool fixed, float dt);
    void syncPose(ColliderBody& b, bool fixed, float dt);
    bool syncFields(ColliderBody& b);
    bool fieldsUnchanged(const ColliderBody& b) const;
    void noteFields(ColliderBody& b);
    void syncRigidbody(ColliderBody& b);
    void keepMoving(ColliderBody& b);
    void syncBeforeQuery();
    // The body's transform changed (or its pose must be taken again): before the next query.
    void poseChanged(ColliderBody& b);
    void markMover(ColliderBody& b);
    void stillChanged() { ++m_stillGeneration; }
    static bool pairsWith(const ColliderBody& trigger, const ColliderBody* other);
    void refreshStillNear(ColliderBody& trigger, Vec3 aabbMin, Vec3 aabbMax);
    void notePair(ColliderBody& trigger, ColliderBody& other, uint64_t key, uint64_t otherChanged);
    void unqueuePose(ColliderBody& b);
    void writeBack();
    bool worldPose(ColliderBody& b, const ColliderShape& s, Vec3& position, Quat& rotation);

    // Reports.
    void capturePreSolve(btPersistentManifold** manifolds, int count);
    void gatherContacts();
    void gatherTriggers();
    void deliverReports();
    bool pairTouching(uint64_t key) const;
    template <class F>
    void deliver(SceneObject& object, const char* hook, unsigned hookBit, F&& call);

    // Query helpers.
    void collectCandidates(Vec3 aabbMin, Vec3 aabbMax);
    // The deepest signed distance between the two (negative when they overlap), and the
    // direction that would push `a` out.
    float penetration(btCollisionObject& a, btCollisionObject& b, Vec3* pushA = nullptr);
    float reach(Vec3 origin) const;
    bool checkQuery(unsigned kind, Vec3 origin, Vec3 direction, float maxDistance, float radius, Vec3& unitDirection);

    // The character mover's moves, with its own capsule.
    bool refreshShape(ColliderBody& self);
    bool sweep(const ColliderBody& self, Vec3 from, Vec3 to, SweepHit& hit);
    // The normal of the solid surface straight below `from` within `length`.
    bool surfaceBelow(const ColliderBody& self, Vec3 from, float length, Vec3& normal);
    bool deepestPenetration(ColliderBody& self, Vec3 at, Vec3& push);
    void place(ColliderBody& self, Vec3 center);

    Scene* m_scene;
    Vec3 m_gravity{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> m_impl;
    btDiscreteDynamicsWorld* m_world = nullptr;  // owned by m_impl

    std::vector<ColliderBody*> m_bodies;    // in the world, in order of entry
    std::vector<ColliderBody*> m_waiting;   // enabled, but waiting for a usable shape
    std::vector<ColliderBody*> m_triggers;  // the trigger volumes among the bodies
    std::vector<ColliderBody*> m_syncList;
    std::vector<ColliderBody*> m_poseQueue;  // transforms changed since the last sync
    std::vector<ColliderBody*> m_movers;     // in the world and moved at least once, or simulated
    std::vector<TriggerPair> m_pairs;       // tested in the last step, by key
    std::vector<TriggerPair> m_pairsNext;
    std::vector<uint64_t> m_contactKeys;  // touching after the last step, sorted
    std::vector<uint64_t> m_contactKeysNext;
    std::vector<Contact> m_contacts;
    std::vector<Report> m_reports;
    std::vector<TriggerPair> m_leaving;
    std::vector<const btCollisionObject*> m_candidates;
    std::vector<const btCollisionObject*> m_excluded;
    std::vector<RaycastHit> m_rayHits;

    uint32_t m_nextSerial = 1;
    uint64_t m_step = 0;
    // Counts the changes to the colliders that have never moved (entries, exits, shapes):
    // a trigger's list of still neighbours holds while it stays the same.
    uint64_t m_stillGeneration = 1;
    float m_lastDt = 1.0f / 60.0f;
    bool m_ending = false;
    unsigned m_warnedQueries = 0;
};

}  // namespace gloam
