#pragma once
// Names the room an object stands for (a room's floor, a corridor's floor), so what happens
// in a game can be told by place: "caught in the Morgue". The name is `m_roomName`, or the
// object's own name when that is empty. The room of a point is the room object whose
// colliders' box holds the point seen from above, the nearest one when none does.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Scene;

class RoomName : public Component {
    GLOAM_COMPONENT(RoomName)
public:
    std::string roomName() const;

    // The room of `point` in the scene; "" when the scene names no rooms.
    static std::string roomAt(Scene& scene, Vec3 point);

    std::string m_roomName;
};

}  // namespace gloam
