#pragma once
// The base of every collider component (box, sphere, capsule, static mesh, the character
// mover's capsule). A collider follows its object's transform (position, rotation and
// scale), takes part in its scene's PhysicsWorld while its object is active and it is
// enabled, and is either solid or a trigger volume. Its layer is its object's layer.
// Changes of the shape fields (and of isTrigger) take effect at the next physics step.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Mesh;
class PhysicsWorld;
struct ColliderBody;

// The shape a collider asks the world for, in world units: the object's scale applied.
struct ColliderShape {
    enum class Kind : uint8_t { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    int axis = 1;        // capsule axis in the object's frame: 0 x, 1 y, 2 z
    Vec3 size{0.0f};     // box: full extents; sphere: x = radius; capsule: x = radius, y = total height
    Vec3 offset{0.0f};   // the centre in the object's frame, scaled (the world rotates it)
    const Mesh* mesh = nullptr;  // mesh: its triangles, scaled by meshScale
    uint64_t meshId = 0;
    uint64_t meshVersion = 0;
    Vec3 meshScale{1.0f};
    bool upright = false;           // keeps world up whatever the object's rotation
    const char* problem = nullptr;  // why the kind is None, for the log
};

// The values beyond `center` and the transform that a collider's shape is made from, as
// they stand (compared bit for bit): while they, `center` and the transform stay the same,
// so does the shape, and the world need not build it again to find that out.
struct ShapeFields {
    float values[4] = {};
    const void* source = nullptr;  // an asset the shape is made from
    uint64_t sourceVersion = 0;
};

class Collider : public Component, private TransformFollower {
    GLOAM_COMPONENT(Collider)
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};  // local offset of the shape

    bool compareTag(std::string_view tag) const { return sceneObject().compareTag(tag); }
    const std::string& tag() const { return sceneObject().tag(); }
    int layer() const { return sceneObject().layer(); }
    // True while it takes part in its world (active, enabled and with a usable shape).
    bool isInWorld() const;

    // The shape as world-space triangles (navigation baking, debug drawing), appended to
    // the arrays. Each triangle is wound so that cross(b - a, c - a) points out of the
    // shape (the reverse of Mesh's drawing order). Spheres and capsules are tessellated.
    void collectTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    // What the world builds for this collider now.
    virtual ColliderShape shape() const = 0;
    virtual ShapeFields shapeFields() const = 0;

    void onEnable() final;
    void onDisable() final;

protected:
    Collider();
    // Lengths above this are refused as broken data.
    static constexpr float kMaxLength = 100000.0f;
    static bool usableLength(float v) { return v >= 0 && v <= kMaxLength; }  // false for NaN
    static bool usableLengths(Vec3 v) { return usableLength(v.x) && usableLength(v.y) && usableLength(v.z); }
    // The scale of the object in the world (lengths of its transform's axes).
    Vec3 worldScale() const;
    // Checks the object's scale and the centre, and fills the shape's offset; false (with
    // the problem set) when either is unusable.
    bool beginShape(ColliderShape& s, Vec3& scale) const;

    friend class PhysicsWorld;
    std::unique_ptr<ColliderBody> m_body;  // made by the world when it first enters

private:
    // Tells the world that the pose changed, so that the next query brings it up to date.
    void transformChanged() override;

    mutable Vec3 m_scale{1.0f};
    mutable uint64_t m_scaleVersion = 0;
    bool m_following = false;  // hooked on its transform (from its first entry into a world)
};

}  // namespace gloam
