#pragma once
// Value types of the physics queries (PhysicsWorld::raycast, raycastAll, sphereCast,
// overlapSphere) and the layer sets they are usually given.

#include "platform/core/Layers.h"
#include "platform/core/Types.h"

#include <limits>

namespace gloam {

class Collider;
class SceneObject;

// The first (or one) collider a query touched. The pointers are valid for the frame of
// the query; keep a Ref to keep more.
struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    float distance = 0;  // along the query's direction, from its origin
    Vec3 point{0.0f};    // world point of contact
    Vec3 normal{0.0f};   // surface normal at the point, pointing out of the collider hit
};

// A query length without limit.
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// Every layer except those that rays ignore: Ignore Raycast and the held pictures.
inline constexpr LayerMask kDefaultRaycastLayers{~((1u << layers::IgnoreRaycast) | (1u << layers::HeldPicture))};

}  // namespace gloam
