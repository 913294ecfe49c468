/*
 * Gives each room report a default handling that writes one debug line. The handlers keep no state
 * and do not depend on each other, so an override that calls its base adds only the log line.
 */
#include "platform/services/RoomService.h"

#include "platform/core/Log.h"

namespace gloam {

void RoomCallbacks::OnConnectedToMaster() { log::debug("room", "connected to the master server"); }
void RoomCallbacks::OnJoinedLobby() { log::debug("room", "joined the lobby"); }
void RoomCallbacks::onRoomCreated() { log::debug("room", "created the room"); }
void RoomCallbacks::onRoomJoined() { log::debug("room", "joined the room"); }
void RoomCallbacks::onJoinFailed(JoinFailure failure) {
    // RoomFull has its own text; any other value gets the second one.
    log::debug("room", "joining the room failed: {}", failure == JoinFailure::RoomFull ? "the room is full"
                                                                                       : "the master holds another room");
}
void RoomCallbacks::onPlayerJoined(int number) { log::debug("room", "player {} entered the room", number); }
void RoomCallbacks::onPlayerLeft(int number) { log::debug("room", "player {} left the room", number); }
void RoomCallbacks::onDisconnected(DisconnectCause cause) {
    // The null pointer is never read; its type alone selects the name table of DisconnectCause.
    for (const EnumName& e : enumNames(static_cast<DisconnectCause*>(nullptr)))
        if (e.value == static_cast<int>(cause)) log::debug("room", "disconnected: {}", e.name);
}

}  // namespace gloam
