/*
 * Turns a scene into flat lists for drawing, then narrows its lights in two stages. `gather`
 * empties the lists and refills them by walking the hierarchy through `visit`, then sorts the
 * cameras and pairs them with post effects. `lightsInView` cuts the lights down to those whose
 * range touches a frustum, and its indices serve as the candidates from which `chooseLights` ranks
 * a few for one object. The lists borrow raw pointers to scene components, so they must be
 * gathered again once such a component is destroyed. `lightsInView` is const but writes the shared
 * scratch `m_distances`, so two threads must not call it on one list together.
 */
#include "platform/render/RenderList.h"

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessor.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// Size of the score array on the stack in `chooseBy`, which clamps `max` to it; a caller asking
// for more gets at most 16.
constexpr int kMaxChoice = 16;

// Rec. 709 weights for linear colour: green counts most, blue least.
float luminance(Vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// Finds the first component of type T or a type derived from it. It ignores whether that component
// is enabled, so callers that care must ask.
template <class T>
const T* componentOn(const SceneObject& o) {
    for (const auto& c : o.components())
        if (T::staticType().isBaseOf(c->type())) return static_cast<const T*>(c.get());
    return nullptr;
}

}  // namespace

// A clip-space point is inside when -w <= x <= w, and likewise for y and z. Written as w + x >= 0
// and w - x >= 0, these become sums and differences of matrix rows. GLM stores columns first,
// hence `m[column][r]`.
Frustum Frustum::fromMatrix(const Mat4& m) {
    // Rows of the matrix combine into the planes (left, right, bottom, top, near, far).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes[0] = row(3) + row(0);
    f.planes[1] = row(3) - row(0);
    f.planes[2] = row(3) + row(1);
    f.planes[3] = row(3) - row(1);
    f.planes[4] = row(3) + row(2);
    f.planes[5] = row(3) - row(2);
    for (Vec4& p : f.planes) {
        // Unit normals make `dot + w` a true distance, which the sphere test compares with a
        // radius. A plane with a zero normal is left as it is, to avoid dividing by zero.
        const float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
    return f;
}

// A sphere is rejected once it lies wholly behind one plane: at distance -3 a radius of 2 is out,
// while a radius of 3 still touches. Near the frustum's corners a sphere outside may pass, which
// costs some work but loses nothing visible.
bool Frustum::intersectsSphere(Vec3 c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::intersectsBox(const WorldBox& box) const {
    // The box is outside when its corner farthest along a plane's normal is behind it.
    for (const Vec4& p : planes) {
        const Vec3 far(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y, p.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(Vec3(p), far) + p.w < 0) return false;
    }
    return true;
}

// Clamping gives the box's nearest point. For a box from 0 to 2 on each axis, (5, 1, 1) clamps to
// (2, 1, 1), so the distance is 3.
float WorldBox::distanceTo(Vec3 point) const { return glm::length(point - glm::clamp(point, min, max)); }

ViewLight toViewLight(const Light& light) {
    ViewLight v;
    v.type = light.lightType;
    v.position = light.transform().position();
    v.direction = light.transform().forward();
    v.color = Vec3(light.color.r, light.color.g, light.color.b) * light.safeIntensity();
    // One bad channel is zeroed without touching the others; a light left black is then dropped by
    // the luminance test in `visit`.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v.color[i]) || v.color[i] < 0) v.color[i] = 0;
    v.range = light.safeRange();
    // The fade starts at three quarters of the half angle. A 60 degree spot has a half angle of
    // 30, so cosOuter is about 0.866, and cosInner, at 22.5 degrees, about 0.924.
    const float half = glm::radians(light.safeSpotAngle()) * 0.5f;
    v.cosOuter = std::cos(half);
    v.cosInner = std::cos(half * 0.75f);
    v.castShadows = light.castShadows && v.type != LightType::Directional;
    return v;
}

RenderList::RenderList() {
    m_cameras.reserve(16);
    m_draws.reserve(4096);
    m_lights.reserve(512);
    m_globalPosts.reserve(8);
    m_distances.reserve(512);
}

void RenderList::gather(const Scene& scene) {
    m_cameras.clear();
    m_draws.clear();
    m_lights.clear();
    m_globalPosts.clear();
    for (const Transform* root : scene.roots()) visit(*root);

    // Few cameras: an insertion sort keeps equal depths in hierarchy order and allocates nothing.
    for (size_t i = 1; i < m_cameras.size(); ++i)
        for (size_t j = i; j > 0 && m_cameras[j].camera->depth < m_cameras[j - 1].camera->depth; --j)
            std::swap(m_cameras[j], m_cameras[j - 1]);

    // This waits until the walk is over, because a global effect may stand later in the hierarchy
    // than the camera it serves. A camera with its own effect never falls back to the global one,
    // even when its own is disabled.
    for (CameraItem& item : m_cameras) {
        const SceneObject& o = item.camera->sceneObject();
        if (const PostProcessor* own = componentOn<PostProcessor>(o)) item.post = own->enabled() ? own : nullptr;
        else item.post = m_globalPosts.empty() ? nullptr : m_globalPosts.front();
    }
}

void RenderList::visit(const Transform& t) {
    const SceneObject& o = t.sceneObject();
    // Returning here skips the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.isPendingDestroy()) return;
    for (const auto& c : o.components()) {
        if (!c->enabled() || !c->isAwake()) continue;
        const ComponentType& type = c->type();
        if (MeshRenderer::staticType().isBaseOf(type)) {
            const auto& r = static_cast<const MeshRenderer&>(*c);
            if (!r.mesh) continue;
            DrawItem d;
            d.renderer = &r;
            d.layer = o.layer();
            r.worldSphere(d.centre, d.radius);
            r.worldBox(d.box.min, d.box.max);
            // A negative or NaN radius keeps the item out, while a radius of 0 still draws.
            if (d.radius >= 0) m_draws.push_back(d);
        } else if (Light::staticType().isBaseOf(type)) {
            ViewLight v = toViewLight(static_cast<const Light&>(*c));
            if (luminance(v.color) > 0 && (v.type == LightType::Directional || v.range > 0)) m_lights.push_back(v);
        } else if (Camera::staticType().isBaseOf(type)) {
            m_cameras.push_back({static_cast<const Camera*>(c.get()), nullptr});
        } else if (PostProcessor::staticType().isBaseOf(type)) {
            // An effect on an object with a camera belongs to that camera, so it is not offered to
            // the others. The camera counts here even when it is disabled.
            if (!componentOn<Camera>(o)) m_globalPosts.push_back(static_cast<const PostProcessor*>(c.get()));
        }
    }
    for (const Transform* child : t.children()) visit(*child);
}

void RenderList::lightsInView(const Frustum& frustum, Vec3 eye, int max, std::vector<int>& out) const {
    out.clear();
    for (size_t i = 0; i < m_lights.size(); ++i) {
        const ViewLight& l = m_lights[i];
        if (l.type == LightType::Directional || frustum.intersectsSphere(l.position, l.range))
            out.push_back(static_cast<int>(i));
    }
    // At or below the limit, the indices stay in list order. Beyond it a partial selection runs,
    // which needs `max` to be 0 or more.
    if (static_cast<int>(out.size()) <= max) return;
    // Indexed by light, not by place in `out`, since the comparison below receives light indices.
    // A lamp is measured to the edge of its range: 12 units away with range 10 gives 2.
    m_distances.resize(m_lights.size());
    for (size_t i = 0; i < m_lights.size(); ++i) {
        const ViewLight& l = m_lights[i];
        m_distances[i] = l.type == LightType::Directional ? -1.0f : glm::length(l.position - eye) - l.range;
    }
    // This only splits the nearest `max` from the rest, which is cheaper than sorting; the kept
    // ones come in no particular order.
    std::nth_element(out.begin(), out.begin() + max, out.end(),
                     [this](int a, int b) { return m_distances[a] < m_distances[b]; });
    out.resize(static_cast<size_t>(max));
}

namespace {

// `distanceTo(light)` is how far the light is from the object; the sphere serves the
// spot-cone test, where a conservative answer is enough.
template <class DistanceFn>
int chooseBy(std::span<const ViewLight> lights, std::span<const int> candidates, Vec3 centre, float radius,
             DistanceFn distanceTo, int* out, int max) {
    max = std::clamp(max, 0, kMaxChoice);
    float scores[kMaxChoice];
    int count = 0;
    for (int index : candidates) {
        if (index < 0 || static_cast<size_t>(index) >= lights.size()) continue;
        const ViewLight& l = lights[static_cast<size_t>(index)];
        float score = 0;
        if (l.type == LightType::Directional) {
            score = 1.0e9f + luminance(l.color);
        } else {
            const Vec3 toCentre = centre - l.position;
            const float distance = glm::length(toCentre);
            // With the light inside the sphere the cone cannot be ruled out, and the guard also
            // keeps the divisions below away from zero. A sphere of radius 1 at distance 2 spans
            // 30 degrees, so a cone with a 30 degree half angle keeps it up to 60 degrees off its
            // axis.
            if (l.type == LightType::Spot && distance > radius) {
                // The cone misses the sphere when the angle to its centre exceeds the cone's
                // half angle by more than the angle the sphere spans.
                const float angle = std::acos(std::clamp(glm::dot(toCentre / distance, l.direction), -1.0f, 1.0f));
                const float spans = std::asin(std::clamp(radius / distance, 0.0f, 1.0f));
                if (angle > std::acos(std::clamp(l.cosOuter, -1.0f, 1.0f)) + spans) continue;
            }
            score = lampFalloff(distanceTo(l.position), l.range) * luminance(l.color);
        }
        // Written as a negation so that a NaN score is dropped along with zero.
        if (!(score > 0)) continue;
        // Insert into the best-first list, dropping the weakest when it is full.
        int at = count;
        while (at > 0 && scores[at - 1] < score) --at;
        // Weaker than a full list, or `max` is 0, in which case nothing is written to `out`.
        if (at >= max) continue;
        // In a full list the last entry is overwritten. With `max` 2 and scores 5 and 3, a new 4
        // lands at place 1 and replaces the 3. Equal scores keep the candidates' order.
        const int last = std::min(count, max - 1);
        for (int k = last; k > at; --k) {
            scores[k] = scores[k - 1];
            out[k] = out[k - 1];
        }
        scores[at] = score;
        out[at] = index;
        count = std::min(count + 1, max);
    }
    return count;
}

}  // namespace

int chooseLights(std::span<const ViewLight> lights, std::span<const int> candidates, Vec3 centre, float radius,
                 int* out, int max) {
    return chooseBy(
        lights, candidates, centre, radius,
        [&](Vec3 p) { return std::max(0.0f, glm::length(centre - p) - radius); }, out, max);
}

int chooseLights(std::span<const ViewLight> lights, std::span<const int> candidates, const DrawItem& item, int* out,
                 int max) {
    // The box distance is never below 0, so this needs no clamp as the sphere version does. Near a
    // long wall a lamp may be inside the sphere yet 4 units from the box, and then counts as 4
    // away.
    return chooseBy(
        lights, candidates, item.centre, item.radius,
        // Both the box and the sphere hold the whole mesh, so the larger distance is still
        // no farther than the mesh itself.
        [&](Vec3 p) { return std::max(item.box.distanceTo(p), glm::length(item.centre - p) - item.radius); },
        out, max);
}

}  // namespace gloam
