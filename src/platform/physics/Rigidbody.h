#pragma once
// A simulated body for loose props. It drives the first solid, non-mesh collider on its
// own object: gravity and contacts move that collider, and the world writes the pose
// back to the object's transform after every physics step. Other colliders of the
// object and of its children follow the transform and never collide with the body.
// A kinematic body is moved by its transform (animation, code) and pushes simulated
// bodies without being pushed.
//
// `velocity` reads the body's velocity after each step; writing it sets the velocity
// at the next step. Setting the transform moves (teleports) the body. The other fields
// take effect at the next step. `drag` slows the body by 1 / (1 + drag * dt) per step.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

struct ColliderBody;

class Rigidbody : public Component {
    GLOAM_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity{0.0f};

    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    // True while a collider carries it in the world.
    bool isSimulated() const { return m_carrier != nullptr; }

private:
    friend class PhysicsWorld;
    ColliderBody* m_carrier = nullptr;
    bool m_on = false;  // between onEnable and onDisable: only then may a collider carry it
};

}  // namespace gloam
