/*
 * Turns a camera's fields and its transform's pose into matrices, a pixel rectangle and
 * conversions between screen points and the world, and picks a scene's main camera. The projection
 * takes the lens fields through readers that replace non-finite values and clamp the rest, leaving
 * the fields themselves as set. Both conversions share the same rectangle and matrices, so they
 * agree on where a pixel lies.
 */
#include "platform/render/Camera.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloam {
namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

float Camera::safeFieldOfView() const { return std::clamp(finiteOr(fieldOfView, 60.0f), 1.0f, 179.0f); }

float Camera::safeNear() const { return std::clamp(finiteOr(nearClip, 0.3f), 0.001f, 1.0e5f); }

float Camera::safeFar() const {
    const float n = safeNear();
    // The lower bound follows the near plane, so the depth range never collapses: near 0.3 keeps
    // far at about 0.3013 or more.
    return std::clamp(finiteOr(farClip, 1000.0f), n * 1.001f + 0.001f, 1.0e7f);
}

Mat4 Camera::viewMatrix() const {
    // The world is left-handed (x right, y up, z forward); view space looks down -z, so the
    // inverse of the camera's pose is mirrored in z.
    const Transform& t = transform();
    Mat4 camToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The mirror is applied after the inverse, so a point 5 units ahead ends at z = -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (!std::isfinite(aspect) || aspect <= 0) aspect = 1.0f;
    return glm::perspective(glm::radians(safeFieldOfView()), aspect, safeNear(), safeFar());
}

Vec4 Camera::pixelRect(Vec2 screen) const {
    Vec4 v = viewport;
    // One non-finite component discards the whole viewport and gives the full screen.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(v[i])) v = Vec4(0, 0, 1, 1);
    const float x0 = std::clamp(v.x, 0.0f, 1.0f), y0 = std::clamp(v.y, 0.0f, 1.0f);
    // Edges are clamped, not sizes: x 0.5 with width 1 ends at 1, so an 800-pixel screen gives 400
    // pixels starting at 400.
    const float x1 = std::clamp(v.x + v.z, 0.0f, 1.0f), y1 = std::clamp(v.y + v.w, 0.0f, 1.0f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}

bool Camera::screenPointToRay(Vec2 pixel, Vec3& origin, Vec3& direction) const {
    return screenPointToRay(pixel, runtime().input().screenSize(), origin, direction);
}

bool Camera::screenPointToRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const {
    // Set before the checks, so a false return still leaves a ray from the camera along its
    // forward.
    origin = transform().position();
    direction = transform().forward();
    const Vec4 r = pixelRect(screen);
    if (!finite(pixel) || !finite(screen) || r.z < 1.0f || r.w < 1.0f) return false;
    // In an 800 by 600 rectangle at the origin, pixel (600, 150) becomes (0.5, -0.5).
    const Vec2 ndc(2.0f * (pixel.x - r.x) / r.z - 1.0f, 2.0f * (pixel.y - r.y) / r.w - 1.0f);
    const Mat4 inv = glm::inverse(projectionMatrix(r.z / r.w) * viewMatrix());
    // The same pixel at two depths gives two points on its line of sight; each needs the divide by
    // w before they are subtracted. The ray starts at the first, not at the camera's position.
    Vec4 nearPoint = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farPoint = inv * Vec4(ndc, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    const Vec3 d = Vec3(farPoint) - Vec3(nearPoint);
    const float len = glm::length(d);
    if (!std::isfinite(len) || len <= 0) return false;
    origin = Vec3(nearPoint);
    direction = d / len;
    return true;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return worldToScreenPoint(world, runtime().input().screenSize()); }

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screen) const {
    const Vec4 r = pixelRect(screen);
    const float aspect = r.w > 0 ? r.z / r.w : 1.0f;
    const Vec4 clip = projectionMatrix(aspect) * viewMatrix() * Vec4(world, 1.0f);
    // Measured along forward, not as straight-line distance: negative behind the camera, where x
    // and y come out mirrored, so callers should check its sign.
    const float distance = glm::dot(world - transform().position(), transform().forward());
    // A point in the camera's own plane has no projection; the rectangle's centre stands in for
    // it.
    if (std::abs(clip.w) < 1e-12f) return {r.x + r.z * 0.5f, r.y + r.w * 0.5f, distance};
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {r.x + (ndc.x + 1.0f) * 0.5f * r.z, r.y + (ndc.y + 1.0f) * 0.5f * r.w, distance};
}

namespace {
struct MainCameraSearch {
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
};

void searchMainCamera(const Transform& t, MainCameraSearch& found) {
    const SceneObject& o = t.sceneObject();
    // Returning here skips the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.isPendingDestroy()) return;
    for (const auto& c : o.components()) {
        if (!c->enabled() || !Camera::staticType().isBaseOf(c->type())) continue;
        auto* camera = static_cast<Camera*>(c.get());
        if (!found.tagged && o.compareTag(kMainCameraTag)) found.tagged = camera;
        // A depth that is not a number sorts after every other.
        const auto key = [](const Camera* k) { return std::isfinite(k->depth) ? k->depth : std::numeric_limits<float>::max(); };
        // The strict comparison keeps the camera found first when depths are equal.
        if (!found.lowest || key(camera) < key(found.lowest)) found.lowest = camera;
    }
    for (const Transform* child : t.children()) {
        // A tagged camera beats any depth, so the search can stop at once.
        if (found.tagged) return;
        searchMainCamera(*child, found);
    }
}
}  // namespace

Camera* mainCamera(const Scene& scene) {
    MainCameraSearch found;
    for (const Transform* root : scene.roots()) {
        if (found.tagged) break;
        searchMainCamera(*root, found);
    }
    // Null when the scene has no enabled camera on an active object.
    return found.tagged ? found.tagged : found.lowest;
}

void Camera::checkFields(FieldCheck& check) {
    if (farClip <= nearClip)
        check.warn("farClip", fmt::format("Camera farClip {} is not beyond its nearClip {}; drawing moves it just beyond",
                                          farClip, nearClip));
}

GLOAM_COMPONENT_BEGIN(Camera)
    t.check(&Camera::checkFields);
    t.field("fieldOfView", &Camera::fieldOfView, FieldRange::clampedTo(1, 179));
    t.field("nearClip", &Camera::nearClip, FieldRange::within(0.001, 1e5));
    t.field("farClip", &Camera::farClip, FieldRange::within(0.001, 1e7));
    t.field("depth", &Camera::depth);
    t.field("cullingMask", &Camera::cullingMask);
    t.field("overlayLayers", &Camera::overlayLayers);
    t.field("clearColor", &Camera::clearColor);
    t.field("viewport", &Camera::viewport);
GLOAM_COMPONENT_END

}  // namespace gloam
