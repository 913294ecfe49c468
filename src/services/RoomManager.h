#pragma once
// Takes the player into the multiplayer room "test" when its scene starts: connect to the
// master, join the lobby, join or create the room, and one second after asking to join,
// spawn the player's network object for everyone in the room at the spawn point.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"
#include "platform/services/RoomService.h"

namespace gloam {

class Template;

class RoomManager : public Component, public RoomCallbacks {
    GLOAM_COMPONENT(RoomManager)
public:
    Template* player = nullptr;  // the player's network template, spawned by its name
    Ref<Transform> spawnPoint;

    void start() override;
    void onDestroy() override;

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;

    Routine Entrar();
};

}  // namespace gloam
