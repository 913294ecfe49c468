#pragma once
// The short view ray of the meter panels' on-screen buttons: from the object's position
// along its forward axis, at most `range` long, against the run time's default layer set.

#include "platform/core/Component.h"
#include "platform/physics/PhysicsQueries.h"

namespace gloam {

// Casts the ray; false when it hits nothing (also for a range that is not a positive
// number, whose direction is no direction).
bool castViewRay(const Component& from, float range, RaycastHit& hit);

}  // namespace gloam
