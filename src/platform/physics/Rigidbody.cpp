/*
 * Ties a body's enabled state to the scene's physics world: enabling has the world look again at
 * the object's colliders, disabling has it release the body, and the destructor clears the
 * carrier's pointer back.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/ColliderBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

Rigidbody::~Rigidbody() {
    // Normally released by onDisable already; the collider must not keep a freed body.
    if (m_carrier) m_carrier->rigidbody = nullptr;
}

void Rigidbody::onEnable() {
    // Set before the refresh, since a collider may carry the body only while this is true.
    m_on = true;
    if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->refreshBodies(sceneObject());
}

void Rigidbody::onDisable() {
    m_on = false;
    if (m_carrier && m_carrier->world) m_carrier->world->releaseRigidbody(*this);
}

GLOAM_COMPONENT_BEGIN(Rigidbody)
    t.field("mass", &Rigidbody::mass, FieldRange::within(0, 1e6));
    t.field("drag", &Rigidbody::drag, FieldRange::within(0, 1e6));
    t.field("angularDrag", &Rigidbody::angularDrag, FieldRange::within(0, 1e6));
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("velocity", &Rigidbody::velocity);
GLOAM_COMPONENT_END

}  // namespace gloam
