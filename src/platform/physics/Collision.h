#pragma once
// What Component::onCollisionEnter receives: the other collider of a new contact and how
// fast the two met.

#include "platform/core/Types.h"

namespace gloam {

class Collider;
class SceneObject;

struct Collision {
    Collider* collider = nullptr;   // the other collider
    SceneObject* object = nullptr;  // the other collider's object
    // The other object's velocity minus this one's at the contact, just before the
    // contact was resolved (units per second).
    Vec3 relativeVelocity{0.0f};
    Vec3 point{0.0f};   // world contact point
    Vec3 normal{0.0f};  // from the other collider toward this object
};

}  // namespace gloam
