#include "platform/core/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace gloam {

Vec3 slerpPoint(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (std::isnan(t)) t = 0.0f;
    const float lenA = glm::length(a), lenB = glm::length(b);
    if (lenA < 1e-6f || lenB < 1e-6f) return a + (b - a) * t;
    const Vec3 from = a / lenA, to = b / lenB;
    const float cosine = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float length = lenA + (lenB - lenA) * t;
    if (angle < 1e-5f) return glm::normalize(from + (to - from) * t) * length;
    Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any axis at right angles will do. The part of the up axis
        // square to the direction turns it in the ground plane; a vertical one turns about x.
        const Vec3 up(0, 1, 0);
        axis = std::abs(from.y) < 0.99f ? up - from * glm::dot(up, from) : Vec3(1, 0, 0);
    }
    return glm::angleAxis(angle * t, glm::normalize(axis)) * from * length;
}

Quat slerpRotation(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (std::isnan(t)) t = 0.0f;
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

float angleBetween(Quat a, Quat b) {
    const float dot = std::abs(glm::dot(a, b));
    if (dot > 0.999999f) return 0.0f;
    return glm::degrees(2.0f * std::acos(std::min(dot, 1.0f)));
}

}  // namespace gloam
