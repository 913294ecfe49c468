/*
 * Works out how much lamplight falls on a point, and sorts the player's movement and light into
 * the classes a sighting stores. lamplightAt and carriesLitLight walk the same cached list and
 * split it by carrier: the first skips lights on or below the carrier, the second accepts only
 * those. lightOnPlayer then combines the two results into one answer.
 */
#include "enemy/ChaseSighting.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Light.h"
#include "platform/render/RenderList.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gloam {
namespace {

// A lamp's own fitting may hold colliders; the ray toward it stops this short of it.
constexpr float kFittingClearance = 0.3f;

bool carriedBy(const SceneObject& object, const SceneObject& carrier) {
    return &object == &carrier || object.transform().isChildOf(&carrier.transform());
}

// Eases from 0 to 1 between the edges. Edges that coincide or are reversed become a hard step,
// which also avoids dividing by zero.
float smoothstep(float edge0, float edge1, float x) {
    if (edge1 <= edge0) return x >= edge1 ? 1.0f : 0.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The ray runs from the lit point toward the lamp, so a lamp 5 m away is tested over 4.7 m.
// Without a physics world, or within the clearance, nothing can block.
bool unblocked(PhysicsWorld* physics, Vec3 at, Vec3 lamp, LayerMask blockers) {
    if (!physics) return true;
    const Vec3 toLamp = lamp - at;
    const float reach = glm::length(toLamp) - kFittingClearance;
    if (reach <= 0) return true;
    RaycastHit hit;
    return !physics->raycast(at, toLamp, reach, blockers, hit);
}

}  // namespace

// Crouching is tested first, so a player who moves while crouched is still Crouching.
PlayerGait gaitOf(const PlayerController& player) {
    if (player.crouch) return PlayerGait::Crouching;
    if (!player.playerMoving) return PlayerGait::Standing;
    return player.m_running ? PlayerGait::Running : PlayerGait::Walking;
}

const std::vector<Light*>& SceneLights::of(const Scene& s) {
    // The version is compared only for the same scene; a different scene always gathers again. The
    // returned reference shows the new list after that.
    if (scene != &s || version != s.structureVersion()) {
        lights.clear();
        s.findAll(lights);
        scene = &s;
        version = s.structureVersion();
    }
    return lights;
}

float lamplightAt(const Scene& scene, Vec3 at, const SceneObject& carrier, LayerMask blockers, SceneLights& lights) {
    PhysicsWorld* physics = PhysicsWorld::of(const_cast<Scene&>(scene));
    float sum = 0;
    for (const Light* light : lights.of(scene)) {
        if (!light->enabled() || light->lightType == LightType::Directional) continue;
        if (carriedBy(light->sceneObject(), carrier)) continue;
        const ViewLight view = toViewLight(*light);
        const Vec3 toPoint = at - view.position;
        const float distance = glm::length(toPoint);
        float amount = light->safeIntensity() * lampFalloff(distance, view.range);
        // The distance test keeps the division from running at the lamp's own position, where the
        // cone is not applied.
        if (view.type == LightType::Spot && distance > 0)
            amount *= smoothstep(view.cosOuter, view.cosInner, glm::dot(toPoint / distance, view.direction));
        // The ray is cast last, so lamps that are out of range or outside their cone cost no
        // physics query.
        if (amount > 0 && unblocked(physics, at, view.position, blockers)) sum += amount;
    }
    return sum;
}

bool carriesLitLight(const SceneObject& carrier, SceneLights& lights) {
    for (const Light* light : lights.of(carrier.scene()))
        if (light->enabled() && light->safeIntensity() > 0 && carriedBy(light->sceneObject(), carrier)) return true;
    return false;
}

LightOnPlayer lightOnPlayer(float lamplight, bool flashlightLit) {
    // A lamp wins over the flashlight: a sum of exactly 0.25 is already Lamp, even with the
    // flashlight lit.
    if (lamplight >= kLampLight) return LightOnPlayer::Lamp;
    return flashlightLit ? LightOnPlayer::Flashlight : LightOnPlayer::Dark;
}

}  // namespace gloam
