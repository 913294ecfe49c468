#include "game/RoomName.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloam {
namespace {

// How far from above the point lies outside the box (0 inside), and how far above or below
// its top (a room object is usually a floor, the point someone standing on it).
float flatGap(Vec3 point, Vec3 lo, Vec3 hi) {
    const float dx = std::max({lo.x - point.x, 0.0f, point.x - hi.x});
    const float dz = std::max({lo.z - point.z, 0.0f, point.z - hi.z});
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

std::string RoomName::roomName() const { return m_roomName.empty() ? sceneObject().name() : m_roomName; }

std::string RoomName::roomAt(Scene& scene, Vec3 point) {
    std::vector<RoomName*> rooms;
    scene.findAll(rooms);
    PhysicsWorld* physics = PhysicsWorld::of(scene);
    const RoomName* best = nullptr;
    float bestGap = std::numeric_limits<float>::max();
    float bestHeight = std::numeric_limits<float>::max();
    for (const RoomName* room : rooms) {
        Vec3 lo, hi;
        if (!physics || !physics->colliderBounds(room->sceneObject(), lo, hi))
            lo = hi = room->transform().position();
        const float gap = flatGap(point, lo, hi);
        // Storeys over one another: of the boxes that hold the point, the one whose top is
        // nearest below it (or above it, failing that).
        const float height = std::abs(point.y - hi.y) + (point.y < hi.y ? 100.0f : 0.0f);
        if (gap < bestGap - 1e-4f || (gap < bestGap + 1e-4f && height < bestHeight)) {
            best = room;
            bestGap = gap;
            bestHeight = height;
        }
    }
    return best ? best->roomName() : std::string();
}

GLOAM_COMPONENT_BEGIN(RoomName)
    t.field("m_roomName", &RoomName::m_roomName);
GLOAM_COMPONENT_END

}  // namespace gloam
