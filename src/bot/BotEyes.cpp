/*
 * Finds what the bot can see by running one search for each kind of thing and putting the hits in
 * a shared list. A candidate passes the distance test first, then the test against the screen's
 * frame, and last the ray test, which asks the physics world. The screen size given to look() is
 * kept in m_screen, because the projections in lookFor() and inSight() both need it. clearLine()
 * is separate: it uses no camera and judges the line between two points of the world.
 */
#include "bot/BotEyes.h"

#include "enemy/Enemy.h"
#include "game/GameEndTrigger.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "interaction/InteractObject.h"
#include "interaction/Item.h"
#include "interaction/PicturePaper.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace gloam {
namespace {

// The same object, one inside the other, or one of the player's own colliders.
bool related(const SceneObject* a, const SceneObject* b) {
    // A null target matches nothing, so with no target every hit outside the player counts as an
    // obstacle.
    if (!a || !b) return false;
    return a == b || a->transform().isChildOf(&b->transform()) || b->transform().isChildOf(&a->transform());
}

const Transform& rootOf(const Transform& t) {
    const Transform* r = &t;
    while (r->parent()) r = r->parent();
    return *r;
}

// Where on an object the eye looks: its middle, or a little up from a monster's feet.
Vec3 aimPoint(const SceneObject& object, SeenKind kind) {
    const Vec3 p = object.transform().position();
    return kind == SeenKind::Monster ? p + Vec3(0, 1.4f, 0) : p;
}

}  // namespace

bool BotEyes::inSight(Scene& scene, const Camera& camera, Vec3 point, const SceneObject* target, float sightDistance) {
    const Vec3 eye = camera.transform().position();
    const Vec3 to = point - eye;
    const float distance = glm::length(to);
    // A point at the eye itself is seen, and returning here also keeps the division by distance
    // below away from zero.
    if (distance > sightDistance || distance < 1e-3f) return distance < 1e-3f;
    if (camera.worldToScreenPoint(point, m_screen).z <= 0.0f) return false;
    PhysicsWorld* physics = PhysicsWorld::of(scene);
    // Without a physics world nothing can block the view.
    if (!physics) return true;
    static thread_local std::vector<RaycastHit> hits;
    const Transform& player = rootOf(camera.transform());
    physics->raycastAll(eye, to / distance, distance, LayerMask::all(), hits);
    for (const RaycastHit& hit : hits) {
        // The ray starts inside the player, so hits anywhere in the camera's own hierarchy are
        // passed over.
        if (!hit.object || hit.object->transform().isChildOf(&player) || &hit.object->transform() == &player) continue;
        if (related(hit.object, target)) return true;
        // The first hit that is neither player nor target decides. The last 0.3 m is tolerated, as
        // the point may lie on a surface: for a point 5 m away a hit at 4.8 m leaves it in view,
        // one at 4.5 m hides it.
        return hit.distance >= distance - 0.3f;
    }
    return true;
}

bool BotEyes::clearLine(Scene& scene, Vec3 from, Vec3 to) {
    PhysicsWorld* physics = PhysicsWorld::of(scene);
    const Vec3 d = to - from;
    const float distance = glm::length(d);
    if (!physics || distance < 1e-3f) return true;
    static thread_local std::vector<RaycastHit> hits;
    physics->raycastAll(from, d / distance, distance, LayerMask::all(), hits);
    for (const RaycastHit& hit : hits) {
        if (!hit.object) continue;
        const Transform& root = rootOf(hit.object->transform());
        // The tag is looked for on the root and on the object hit, so a collider deep inside the
        // player is recognised too.
        if (root.sceneObject().compareTag("Player") || hit.object->compareTag("Player")) continue;
        if (hit.object->getComponentInParent<Enemy>()) continue;
        return false;
    }
    return true;
}

template <class T>
void BotEyes::lookFor(Scene& scene, const Camera& camera, float sightDistance, SeenKind kind, std::vector<Sighting>& out) {
    std::vector<T*> found;
    scene.findAll(found);
    const Vec3 eye = camera.transform().position();
    for (T* c : found) {
        SceneObject& object = c->sceneObject();
        const Vec3 p = aimPoint(object, kind);
        const float distance = glm::distance(p, eye);
        if (distance > sightDistance) continue;
        // In front and inside the picture's frame (a point behind the camera or off the screen
        // is out of view).
        const Vec3 s = camera.worldToScreenPoint(p, m_screen);
        const Vec2 size = m_screen;
        const bool onScreen = s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= size.x && s.y <= size.y;
        // Close by, a player knows what is around without looking at it.
        if (!onScreen && distance > 1.5f) continue;
        if (!inSight(scene, camera, p, &object, sightDistance)) continue;
        out.push_back({kind, Ref<SceneObject>(&object), p, distance});
    }
}

void BotEyes::look(Scene& scene, const Camera& camera, Vec2 screenSize, float sightDistance, std::vector<Sighting>& out) {
    out.clear();
    // Must be set before the searches, which project with it. The list comes out grouped by kind,
    // not sorted by distance, and an object that carries two of these components is listed twice.
    m_screen = screenSize;
    lookFor<PicturePaper>(scene, camera, sightDistance, SeenKind::Picture, out);
    lookFor<Item>(scene, camera, sightDistance, SeenKind::Item, out);
    lookFor<Door>(scene, camera, sightDistance, SeenKind::Door, out);
    lookFor<AutomaticDoor>(scene, camera, sightDistance, SeenKind::SlidingDoor, out);
    lookFor<InteractObject>(scene, camera, sightDistance, SeenKind::Fixture, out);
    lookFor<GameEndTrigger>(scene, camera, sightDistance, SeenKind::Exit, out);
    lookFor<Enemy>(scene, camera, sightDistance, SeenKind::Monster, out);
}

}  // namespace gloam
