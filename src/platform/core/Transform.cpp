/*
 * Keeps each transform's local pose and builds its world matrix on demand. The setters end in
 * markDirty, which flags the subtree, gives out new versions and tells followers; localToWorld
 * rebuilds a flagged matrix from its parent's and clears the flag. World-space setters convert to
 * the parent's space and go through the local ones. Hierarchy edits keep parent links and child
 * lists in step and then notify the owning object.
 */
#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <string_view>

namespace gloam {
namespace {

// One counter serves all transforms, so an unchanged latestVersion() means that none has been
// marked dirty in between.
uint64_t g_versionCounter = 1;

Quat eulerToQuat(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    // Applied z first, then x, then y: yaw about the world up axis stays independent of roll.
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

float wrapDegrees(float d) {
    // fmod keeps the sign, hence the correction below: -90 becomes 270, and 725 becomes 5.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}

Vec3 quatToEuler(Quat q) {
    // Inverse of eulerToQuat (YXZ order), angles in 0..360 degrees.
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch, yaw and roll turn about the same axis and cannot be told
        // apart, so yaw takes both. Angles of (90, 50, 20) come back as (90, 30, 0): the same
        // rotation in other numbers.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

}  // namespace

// Dirty and seen are separate flags. seeVersion marks a version as seen without rebuilding the
// matrix, so a transform that is still dirty may need a new version and another walk through its
// children.
void Transform::markDirty() {
    m_worldDirty = true;
    m_versionSeen = false;
    m_version = ++g_versionCounter;
    // The next link is read after the call, so a follower must stay in the list while it handles
    // transformChanged.
    for (TransformFollower* f = m_followers; f; f = f->m_nextFollower) f->transformChanged();
    // An animated figure sets its bones from the root down: each bone's subtree is then
    // changed and unseen already.
    for (Transform* c : m_children)
        if (!c->m_worldDirty || c->m_versionSeen) c->markDirty();
}

// Seen, and so are the ancestors changed along with it: a change of any of them must walk
// down to this transform again.
void Transform::seeVersion() const {
    // Stops at the first ancestor that is clean or already seen, since markDirty goes down through
    // such a transform anyway.
    for (const Transform* t = this; t && t->m_worldDirty && !t->m_versionSeen; t = t->m_parent) t->m_versionSeen = true;
    m_versionSeen = true;
}

uint64_t Transform::latestVersion() { return g_versionCounter; }

// The link lives in the follower itself, so it can be in one list at a time. Adding it twice would
// close the list into a loop.
void Transform::addFollower(TransformFollower& f) {
    f.m_nextFollower = m_followers;
    m_followers = &f;
}

void Transform::removeFollower(TransformFollower& f) {
    // link points at the pointer that leads to the current follower, so the head needs no special
    // case. A follower that is not in the list is left alone.
    for (TransformFollower** link = &m_followers; *link; link = &(*link)->m_nextFollower)
        if (*link == &f) {
            *link = f.m_nextFollower;
            f.m_nextFollower = nullptr;
            return;
        }
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    m_localRotation = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    markDirty();
}
Vec3 Transform::localEulerAngles() const { return quatToEuler(m_localRotation); }
void Transform::setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }

const Mat4& Transform::localToWorld() const {
    if (m_worldDirty) {
        // Whoever reads the matrix has seen this version, so the next change must reach this
        // transform again.
        m_versionSeen = true;
        // Scale applies first, then rotation, then translation: with position x 1, scale 2 and no
        // rotation, the local point x 1 lands at x 3.
        Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                     glm::scale(Mat4(1.0f), m_localScale);
        // Climbs only as far as the first clean ancestor, whose stored matrix is used as it is.
        m_world = m_parent ? m_parent->localToWorld() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
    // Multiplied from the rotations alone, not taken from the matrix, so scale does not enter into
    // it.
    return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

void Transform::setPosition(Vec3 world) {
    // With an unrotated parent at x 10 and scale 2, world x 14 becomes local x 2.
    setLocalPosition(m_parent ? Vec3(m_parent->worldToLocal() * Vec4(world, 1.0f)) : world);
}

void Transform::setRotation(Quat world) {
    setLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * world : world);
}

Vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(Vec3 degrees) { setRotation(eulerToQuat(degrees)); }

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }
Vec3 Transform::transformDirection(Vec3 local) const { return rotation() * local; }
Vec3 Transform::inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

void Transform::rotate(Vec3 worldAxis, float degrees) {
    if (glm::length(worldAxis) < 1e-6f) return;
    // The turn is multiplied on the left, so the axis is taken in world space and not in the
    // transform's own.
    setRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(worldAxis)) * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 dir = worldTarget - position();
    // A target at the transform's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // An up vector almost parallel to the view direction fixes no roll. Looking straight up with
    // up (0, 1, 0) therefore uses the z axis instead.
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = Vec3(0, 0, 1);
    // Our forward is +z; glm's quatLookAt looks down -z.
    setRotation(glm::quatLookAt(-dir, worldUp));
}

void Transform::detachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->isChildOf(this))) return;  // would make a cycle
    // The world pose is read before the link changes; afterwards localToWorld would work with the
    // new parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale(glm::length(Vec3(localToWorld()[0])), glm::length(Vec3(localToWorld()[1])),
                    glm::length(Vec3(localToWorld()[2])));
    bool wasRoot = m_parent == nullptr;
    detachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (keepWorldPose) {
        Vec3 parentScale(1.0f);
        if (parent) {
            const Mat4& pw = parent->localToWorld();
            parentScale = Vec3(glm::length(Vec3(pw[0])), glm::length(Vec3(pw[1])), glm::length(Vec3(pw[2])));
        }
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. The lower bound
        // avoids a division by zero.
        m_localScale = worldScale / glm::max(parentScale, Vec3(1e-6f));
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * worldRot) : worldRot;
        m_localPosition = parent ? Vec3(parent->worldToLocal() * Vec4(worldPos, 1.0f)) : worldPos;
    }
    // Needed even when the local values are kept, because the same values give another world pose
    // under the new parent.
    markDirty();
    // Last, because this may run hooks, and they must find the links and the pose complete.
    m_owner->onParentChanged(wasRoot);
}

int Transform::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_owner->rootSiblings();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
    auto& list = m_parent ? m_parent->m_children : m_owner->rootSiblings();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts places with this transform already taken out. Moving A to 1 in A, B, C
    // gives B, A, C, and 9 is cut to 2, the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    m_owner->orderChanged();
}

void Transform::setAsLastSibling() {
    auto& list = m_parent ? m_parent->m_children : m_owner->rootSiblings();
    setSiblingIndex(static_cast<int>(list.size()));
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" reads as "A/B", and an empty path returns this
        // transform.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            // Going up from a root gives null, and the whole search fails.
            next = cur->m_parent;
        } else {
            for (Transform* c : cur->m_children)
                if (c->m_owner->name() == part) {
                    // The first child of that name is taken for good; a later one of the same name
                    // is not tried if the rest of the path fails.
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// True for an ancestor at any depth but not for the transform itself, which is why setParent tests
// that case separately.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* p = m_parent; p; p = p->m_parent)
        if (p == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

}  // namespace gloam
