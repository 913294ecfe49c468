#pragma once
// Position, rotation and scale of a scene object relative to its parent, the ordered list
// of its children, and the world pose derived from the chain of parents.

#include "platform/core/Object.h"
#include "platform/core/Types.h"

#include <vector>

namespace gloam {

class SceneObject;
class Transform;

// Something that follows a transform's world pose (a collider) and hears of every change of
// it, its own or an ancestor's, as it happens. A follower unhooks itself before it goes.
class TransformFollower {
public:
    virtual void transformChanged() = 0;

protected:
    TransformFollower() = default;
    TransformFollower(const TransformFollower&) = delete;
    TransformFollower& operator=(const TransformFollower&) = delete;
    ~TransformFollower() = default;

private:
    friend class Transform;
    TransformFollower* m_nextFollower = nullptr;
};

class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}

    static const char* staticTypeName() { return "Transform"; }
    SceneObject& sceneObject() const { return *m_owner; }

    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    // Euler angles in degrees (pitch x, yaw y, roll z), applied in the order z, x, y.
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees);
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const;
    Vec3 inverseTransformDirection(Vec3 world) const;
    void translate(Vec3 delta) { setPosition(position() + delta); }
    // Turn about a world axis through the own position (degrees).
    void rotate(Vec3 worldAxis, float degrees);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3(0, 1, 0));

    Transform* parent() const { return m_parent; }
    // Reparents; with keepWorldPose the world position, rotation and scale stay the same.
    void setParent(Transform* parent, bool keepWorldPose = true);
    size_t childCount() const { return m_children.size(); }
    Transform* child(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    const std::vector<Transform*>& children() const { return m_children; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // The descendant at a slash-separated path of names below this transform.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform* ancestor) const;
    Transform* root();

    // Bumped on every change of this transform or of an ancestor; colliders and renderers
    // compare it to know when to follow.
    uint64_t version() const {
        if (!m_versionSeen) seeVersion();
        return m_version;
    }
    // The newest version any transform has taken: unchanged means no transform changed anywhere.
    static uint64_t latestVersion();

    // Followers hear of every change from now on, until removed.
    void addFollower(TransformFollower& f);
    void removeFollower(TransformFollower& f);

private:
    friend class Scene;
    friend class SceneObject;
    void markDirty();
    void seeVersion() const;
    void detachFromParent();

    SceneObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPosition{0.0f};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1.0f};
    mutable Mat4 m_world{1.0f};
    mutable bool m_worldDirty = true;
    uint64_t m_version = 1;
    // False while nothing has read the version or the world pose since the last change. A
    // transform that is changed and unseen has a whole subtree changed and unseen (a child
    // cannot be read or have its pose worked out without its parent), so another change
    // above it need not walk that subtree again: nothing could tell one change from two.
    mutable bool m_versionSeen = false;
    TransformFollower* m_followers = nullptr;
};

}  // namespace gloam
