#pragma once
// Spherical interpolation of points and rotations, and the angle between two rotations,
// as game code moves things toward a target a fraction at a time.

#include "platform/core/Types.h"

namespace gloam {

// Turns a's direction from the world origin toward b's and blends the length linearly,
// by t clamped to 0..1. Points at (or next to) the origin are blended straight; opposite
// directions turn in the ground plane (about x when they are vertical).
Vec3 slerpPoint(Vec3 a, Vec3 b, float t);
// The shorter turn from a to b, by t clamped to 0..1.
Quat slerpRotation(Quat a, Quat b, float t);
// The angle in degrees between two rotations: 0 when the absolute dot product of the two
// quaternions exceeds 0.999999, otherwise 2 acos(min(|dot|, 1)).
float angleBetween(Quat a, Quat b);

}  // namespace gloam
