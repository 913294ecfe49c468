#include "platform/services/RoomService.h"

#include "platform/core/Log.h"

namespace gloam {

void RoomCallbacks::OnConnectedToMaster() { log::debug("room", "connected to the master server"); }
void RoomCallbacks::OnJoinedLobby() { log::debug("room", "joined the lobby"); }
void RoomCallbacks::OnCreatedRoom() { log::debug("room", "created the room"); }
void RoomCallbacks::OnJoinedRoom() { log::debug("room", "joined the room"); }
void RoomCallbacks::OnJoinRoomFailed(int returnCode, const std::string& message) {
    log::debug("room", "joining the room failed ({}): {}", returnCode, message);
}
void RoomCallbacks::OnPlayerEnteredRoom(int actorNumber) { log::debug("room", "player {} entered the room", actorNumber); }
void RoomCallbacks::OnPlayerLeftRoom(int actorNumber) { log::debug("room", "player {} left the room", actorNumber); }
void RoomCallbacks::OnDisconnected(DisconnectCause cause) {
    for (const EnumName& e : enumNames(static_cast<DisconnectCause*>(nullptr)))
        if (e.value == static_cast<int>(cause)) log::debug("room", "disconnected: {}", e.name);
}

}  // namespace gloam
