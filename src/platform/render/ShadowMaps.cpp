#include "platform/render/ShadowMaps.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// Texels kept outside each face or cone for the filter's reach.
constexpr float kEdgeTexels = 3.0f;
// The widest spot cone one perspective image can hold well.
constexpr float kWidestHalfAngle = glm::radians(80.0f);

constexpr Vec3 kFaceDirections[kCubeFaces] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr Vec3 kFaceUps[kCubeFaces] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// The image's field, widened so that the face or cone covers all but its edge texels.
float widenedTan(float halfAngleTan, int mapSize) {
    const float size = static_cast<float>(std::max(mapSize, 16));
    return halfAngleTan * size / (size - 2.0f * kEdgeTexels);
}

float spotHalfAngle(const ViewLight& light) {
    return std::clamp(std::acos(std::clamp(light.cosOuter, -1.0f, 1.0f)), glm::radians(0.5f), kWidestHalfAngle);
}

float fieldTan(const ViewLight& light, int mapSize) {
    return widenedTan(light.type == LightType::Spot ? std::tan(spotHalfAngle(light)) : 1.0f, mapSize);
}

}  // namespace

ShadowQualityParams shadowParams(ShadowQuality quality) {
    switch (quality) {
        case ShadowQuality::Off: return {};
        case ShadowQuality::Low: return {256, 2, 4, 1.0f};
        case ShadowQuality::High: return {512, 4, 9, 1.25f};
    }
    return {};
}

const char* shadowQualityName(ShadowQuality quality) {
    for (const EnumName& e : enumNames(static_cast<ShadowQuality*>(nullptr)))
        if (e.value == static_cast<int>(quality)) return e.name;
    return "off";
}

bool shadowQualityFromName(std::string_view name, ShadowQuality& out) {
    for (const EnumName& e : enumNames(static_cast<ShadowQuality*>(nullptr)))
        if (name == e.name) {
            out = static_cast<ShadowQuality>(e.value);
            return true;
        }
    return false;
}

int shadowSlotsOf(LightType type) {
    switch (type) {
        case LightType::Spot: return 1;
        case LightType::Point: return kCubeFaces;
        case LightType::Directional: return 0;
    }
    return 0;
}

int chooseShadowLights(std::span<const ViewLight> lights, Vec3 eye, int max, int* out) {
    max = std::clamp(max, 0, kMaxShadowLights);
    float reach[kMaxShadowLights];
    int count = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        const ViewLight& l = lights[i];
        if (!l.castShadows || shadowSlotsOf(l.type) == 0 || !(l.range > 0)) continue;
        const float r = glm::length(l.position - eye) - l.range;
        if (!std::isfinite(r)) continue;
        // Insertion into the nearest-first list; a later light of equal reach goes after.
        int at = count;
        while (at > 0 && reach[at - 1] > r) --at;
        if (at >= max) continue;
        for (int k = std::min(count, max - 1); k > at; --k) {
            reach[k] = reach[k - 1];
            out[k] = out[k - 1];
        }
        reach[at] = r;
        out[at] = static_cast<int>(i);
        count = std::min(count + 1, max);
    }
    return count;
}

Mat4 shadowMatrix(const ViewLight& light, int face, int mapSize) {
    const float nearPlane = std::clamp(light.range * 0.005f, 0.02f, 0.2f);
    const float farPlane = std::max(light.range, nearPlane * 2.0f);
    const float fov = 2.0f * std::atan(fieldTan(light, mapSize));
    // Mirrored in x as the cameras' view is mirrored in z: the world is left-handed, and
    // faces that turn towards the light keep the winding they show a camera.
    const Mat4 projection = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)) * glm::perspective(fov, 1.0f, nearPlane, farPlane);
    if (light.type == LightType::Spot) {
        const Vec3 d = glm::length(light.direction) > 0 ? glm::normalize(light.direction) : Vec3(0, 0, 1);
        const Vec3 up = std::abs(d.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        return projection * glm::lookAt(light.position, light.position + d, up);
    }
    const int f = std::clamp(face, 0, kCubeFaces - 1);
    return projection * glm::lookAt(light.position, light.position + kFaceDirections[f], kFaceUps[f]);
}

float shadowTexelPerMetre(const ViewLight& light, int mapSize) {
    return 2.0f * fieldTan(light, mapSize) / static_cast<float>(std::max(mapSize, 1));
}

int cubeFaceOf(Vec3 d) {
    const Vec3 a = glm::abs(d);
    if (a.x >= a.y && a.x >= a.z) return d.x >= 0 ? 0 : 1;
    if (a.y >= a.z) return d.y >= 0 ? 2 : 3;
    return d.z >= 0 ? 4 : 5;
}

}  // namespace gloam
