#include "services/RoomManager.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Template.h"
#include "platform/services/Services.h"

namespace gloam {

void RoomManager::start() {
    log::line("Connecting...");
    RoomService& room = runtime().services().room();
    room.addListener(*this, *this);
    room.connect();
}

void RoomManager::onDestroy() { runtime().services().room().removeListener(*this); }

void RoomManager::OnConnectedToMaster() {
    RoomCallbacks::OnConnectedToMaster();
    log::line("Connected to master");
    runtime().services().room().joinLobby();
}

void RoomManager::OnJoinedLobby() {
    RoomCallbacks::OnJoinedLobby();
    runtime().services().room().joinOrCreateRoom("test", nullptr, &Lobby::Default(), {});
    startRoutine(Entrar());
}

Routine RoomManager::Entrar() {
    // Relies on the join taking less than this; a join still under way makes the spawn fail
    // inside the room service, and it is not retried.
    co_await wait(1.0f);
    log::line("We are connected in a room");
    if (!player) throw MissingReference("player", "template");
    runtime().services().room().spawn(player->name(), spawnPoint->position(), Quat(1, 0, 0, 0), 0, {});
}

GLOAM_COMPONENT_BEGIN(RoomManager)
t.field("player", &RoomManager::player);
t.field("spawnPoint", &RoomManager::spawnPoint);
GLOAM_COMPONENT_END

}  // namespace gloam
