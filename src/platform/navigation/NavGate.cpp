/*
 * Describes a box that can be closed or open and hands itself to the scene's navigation world
 * whenever it is enabled, disabled or switched. worldBox() gives the world-space bounds of that
 * box, or false when it has none that can be used.
 */
#include "platform/navigation/NavGate.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/FieldCodecs.h"

#include <cmath>
#include <limits>

namespace gloam {

NavigationWorld* NavGate::world() const { return NavigationWorld::of(scene()); }

void NavGate::onEnable() {
    if (NavigationWorld* w = world()) w->applyGate(*this);
}

void NavGate::onDisable() {
    if (NavigationWorld* w = world()) w->applyGate(*this);
}

void NavGate::setClosed(bool shut) {
    // An unchanged value returns early, which spares the world a needless update.
    if (closed == shut) return;
    closed = shut;
    if (NavigationWorld* w = world()) w->applyGate(*this);
}

// The bounds count only when the result is true; a failure may leave them untouched or half
// useful.
bool NavGate::worldBox(Vec3& min, Vec3& max) const {
    const auto usable = [](Vec3 v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::abs(v.x) < 1e5f &&
               std::abs(v.y) < 1e5f && std::abs(v.z) < 1e5f;
    };
    if (!usable(center) || !usable(size) || size.x <= 0 || size.y <= 0 || size.z <= 0) {
        if (!m_warnedBox)
            log::warn("navigation", "NavGate on '{}': center ({}, {}, {}) and size ({}, {}, {}) make no box; it blocks nothing",
                      sceneObject().path(), center.x, center.y, center.z, size.x, size.y, size.z);
        m_warnedBox = true;
        return false;
    }
    const Vec3 half = size * 0.5f;
    // Starts inside out, so the first corner replaces both bounds.
    min = Vec3(std::numeric_limits<float>::max());
    max = Vec3(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs: i = 5 gives +x, -y, +z. All eight corners are
        // needed because a rotated box reaches further along the axes than its size says.
        const Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        const Vec3 p = transform().transformPoint(center + corner);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    if (!usable(min) || !usable(max)) {
        if (!m_warnedBox)
            log::warn("navigation", "NavGate on '{}': its transform puts the box out of reach; it blocks nothing",
                      sceneObject().path());
        m_warnedBox = true;
        return false;
    }
    // A good box arms the warning again, so a later bad one is logged once more.
    m_warnedBox = false;
    return true;
}

GLOAM_COMPONENT_BEGIN(NavGate)
    t.field("center", &NavGate::center);
    t.field("size", &NavGate::size);
    t.field("closed", &NavGate::closed);
    t.op("SetClosed", &NavGate::SetClosed);
GLOAM_COMPONENT_END

}  // namespace gloam
