#pragma once
// What one frame draws, read from the scene: the cameras that draw (by depth), the
// renderers and lights that are switched on, and for each camera the lights that can reach
// its view. Choosing the few lights that light an object happens here too, on the CPU,
// so the GPU shades every object with at most a handful of lights however many lamps the
// scene holds. No GL: tests and tools use it without a window. The lists keep their
// capacity from frame to frame, so a steady scene gathers without allocating.

#include "platform/core/Types.h"
#include "platform/render/Light.h"

#include <span>
#include <vector>

namespace gloam {

class Camera;
class MeshRenderer;
class PostProcessor;
class Scene;

struct ViewLight {
    LightType type = LightType::Point;
    Vec3 position{0.0f};
    Vec3 direction{0, 0, 1};  // where it shines (spot, directional)
    Vec3 color{1.0f};         // colour times intensity
    float range = 10.0f;
    float cosOuter = 0.0f;  // cosine of half the spot angle
    float cosInner = 0.0f;  // where the spot's edge starts to fade
    bool castShadows = false;
};

// An axis-aligned box in world space.
struct WorldBox {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    // The distance from a point to the box, 0 inside it.
    float distanceTo(Vec3 point) const;
};

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    Vec3 centre{0.0f};
    float radius = 0.0f;
    WorldBox box;  // tighter than the sphere for long walls and flat floors
    int layer = 0;
};

struct CameraItem {
    const Camera* camera = nullptr;
    const PostProcessor* post = nullptr;  // the enabled effect that serves it, if any
};

// The six planes of a view-projection (pointing inwards).
struct Frustum {
    Vec4 planes[6];
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersectsSphere(Vec3 centre, float radius) const;
    bool intersectsBox(const WorldBox& box) const;
};

class RenderList {
public:
    RenderList();

    void gather(const Scene& scene);

    // Cameras in rising depth; equal depths keep the order of the hierarchy.
    const std::vector<CameraItem>& cameras() const { return m_cameras; }
    const std::vector<DrawItem>& draws() const { return m_draws; }
    const std::vector<ViewLight>& lights() const { return m_lights; }

    // Indices into lights() of those that can reach a view, at most `max`, the nearest to
    // `eye` first when there are more. Directional lights always reach it.
    void lightsInView(const Frustum& frustum, Vec3 eye, int max, std::vector<int>& out) const;

private:
    void visit(const class Transform& t);

    std::vector<CameraItem> m_cameras;
    std::vector<DrawItem> m_draws;
    std::vector<ViewLight> m_lights;
    std::vector<const PostProcessor*> m_globalPosts;
    mutable std::vector<float> m_distances;
};

// Chooses at most `max` lights (indices into `lights`, taken from `candidates`) that
// reach the sphere, the strongest at its centre first; returns how many were written to
// `out`. Directional lights rank above all others; a spot light whose cone misses the
// sphere, or a light whose range ends before it, is left out.
int chooseLights(std::span<const ViewLight> lights, std::span<const int> candidates, Vec3 centre, float radius,
                 int* out, int max);
// The same for a drawn object: a light counts from where its range first meets the
// object's box, so a long wall or a wide floor takes only the lamps that reach it.
int chooseLights(std::span<const ViewLight> lights, std::span<const int> candidates, const DrawItem& item, int* out,
                 int max);

ViewLight toViewLight(const Light& light);

}  // namespace gloam
