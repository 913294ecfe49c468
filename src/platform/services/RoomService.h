#pragma once
// The realtime multiplayer room service. A client connects to the master server, joins a
// lobby, joins or creates a room by name and then spawns network objects for every player
// in the room. Each step is answered later, from poll(), through the callbacks of the
// registered targets.
//
// Network objects are scene-object templates, spawned by their name; every copy carries a
// NetworkView naming the player that owns it.

#include "platform/core/Types.h"
#include "platform/scene/Registry.h"
#include "platform/services/Service.h"

#include <span>
#include <string>
#include <string_view>

namespace gloam {

enum class ClientState {
    Disconnected,
    ConnectingToMaster,
    ConnectedToMaster,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Disconnecting
};
GLOAM_ENUM_NAMES(ClientState, {"Disconnected", 0}, {"ConnectingToMaster", 1}, {"ConnectedToMaster", 2},
                 {"JoiningLobby", 3}, {"JoinedLobby", 4}, {"Joining", 5}, {"Joined", 6}, {"Disconnecting", 7})

// Why a connection ended.
enum class DisconnectCause { None, DisconnectByClient, ServerTimeout, ServerRefused, MasterLeft, SceneEnded, Error };
GLOAM_ENUM_NAMES(DisconnectCause, {"None", 0}, {"DisconnectByClient", 1}, {"ServerTimeout", 2},
                 {"ServerRefused", 3}, {"MasterLeft", 4}, {"SceneEnded", 5}, {"Error", 6})

// Codes of a refused join.
enum class RoomErrorCode { None = 0, GameFull = 32765, GameClosed = 32764, OperationNotAllowed = -2, InvalidRoomName = 32766 };

struct RoomOptions {
    int maxPlayers = 0;  // 0: as many as the service allows
};

struct TypedLobby {
    std::string name;  // empty: the default lobby
    static const TypedLobby& Default() {
        static const TypedLobby lobby;
        return lobby;
    }
};

// The reports of the room service. Each has a base handling here that writes a debug
// line; a component overriding one calls the base first, then does its own.
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;
    virtual void OnConnectedToMaster();
    virtual void OnJoinedLobby();
    virtual void OnCreatedRoom();
    virtual void OnJoinedRoom();
    virtual void OnJoinRoomFailed(int returnCode, const std::string& message);
    virtual void OnPlayerEnteredRoom(int actorNumber);
    virtual void OnPlayerLeftRoom(int actorNumber);
    virtual void OnDisconnected(DisconnectCause cause);
};

class RoomService : public Service {
public:
    // The owner is the component the callbacks belong to: they stop when it is gone.
    virtual void addCallbackTarget(Component& owner, RoomCallbacks& target) = 0;
    virtual void removeCallbackTarget(RoomCallbacks& target) = 0;

    // Connects to the master server named by the app's room settings. False (with a log
    // line) when the client is not disconnected.
    virtual bool connectUsingSettings() = 0;
    virtual bool joinLobby() = 0;
    virtual bool joinOrCreateRoom(std::string_view roomName, const RoomOptions* options, const TypedLobby* lobby,
                                  std::span<const std::string> expectedUsers) = 0;
    // Spawns, for every player in the room, the network object of this name, owned by the
    // local player. False (with a log line) when it cannot be asked for.
    virtual bool instantiate(std::string_view objectName, Vec3 position, Quat rotation, int group,
                             std::span<const std::string> data) = 0;
    virtual void disconnect() = 0;

    virtual ClientState state() const = 0;
    // The local player's number in the room, 0 outside one.
    virtual int localActorNumber() const = 0;
    // Players in the room, the local one included; 0 outside one.
    virtual int playerCount() const = 0;
    virtual bool isMasterClient() const = 0;
};

}  // namespace gloam
