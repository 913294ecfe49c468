#pragma once
// The realtime multiplayer room service. A client connects to the master server, joins a
// lobby, joins or creates a room by name and then spawns network objects for every player
// in the room. Each step is answered later, from poll(), through the callbacks of the
// registered targets.
//
// Network objects are scene-object templates, spawned by their name; every copy carries a
// NetworkObject naming the player that owns it. Players are numbered in the room from 1.

#include "platform/core/Types.h"
#include "platform/scene/Registry.h"
#include "platform/services/Service.h"

#include <span>
#include <string>
#include <string_view>

namespace gloam {

// Where one connection to the room service stands.
enum class RoomState { Disconnected, Connecting, Connected, JoiningLobby, InLobby, Joining, InRoom };
GLOAM_ENUM_NAMES(RoomState, {"Disconnected", 0}, {"Connecting", 1}, {"Connected", 2}, {"JoiningLobby", 3},
                 {"InLobby", 4}, {"Joining", 5}, {"InRoom", 6})

// Why a connection ended.
enum class DisconnectCause { None, Left, NoAnswer, Refused, MasterLeft, SceneEnded };
GLOAM_ENUM_NAMES(DisconnectCause, {"None", 0}, {"Left", 1}, {"NoAnswer", 2}, {"Refused", 3}, {"MasterLeft", 4},
                 {"SceneEnded", 5})

// Why a join was refused.
enum class JoinFailure { None = 0, RoomFull = 1, OtherRoom = 2 };

struct RoomOptions {
    int maxPlayers = 0;  // 0: as many as the service allows
};

struct Lobby {
    std::string name;  // empty: the default lobby
    static const Lobby& Default() {
        static const Lobby lobby;
        return lobby;
    }
};

// The reports of the room service. Each has a base handling here that writes a debug
// line; a component overriding one calls the base first, then does its own. The two that
// the game's room component answers keep the game's own names.
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;
    virtual void OnConnectedToMaster();
    virtual void OnJoinedLobby();
    virtual void onRoomCreated();
    virtual void onRoomJoined();
    virtual void onJoinFailed(JoinFailure failure);
    virtual void onPlayerJoined(int number);
    virtual void onPlayerLeft(int number);
    virtual void onDisconnected(DisconnectCause cause);
};

class RoomService : public Service {
public:
    // The owner is the component the callbacks belong to: they stop when it is gone.
    virtual void addListener(Component& owner, RoomCallbacks& target) = 0;
    virtual void removeListener(RoomCallbacks& target) = 0;

    // Connects to the master server named by the app's room settings. False (with a log
    // line) when the client is not disconnected.
    virtual bool connect() = 0;
    virtual bool joinLobby() = 0;
    virtual bool joinOrCreateRoom(std::string_view roomName, const RoomOptions* options, const Lobby* lobby,
                                  std::span<const std::string> expectedUsers) = 0;
    // Spawns, for every player in the room, the network object of this name, owned by the
    // local player. False (with a log line) when it cannot be asked for.
    virtual bool spawn(std::string_view objectName, Vec3 position, Quat rotation, int group,
                       std::span<const std::string> data) = 0;
    virtual void disconnect() = 0;

    virtual RoomState state() const = 0;
    // The local player's number in the room, 0 outside one.
    virtual int localPlayer() const = 0;
    // Players in the room, the local one included; 0 outside one.
    virtual int playerCount() const = 0;
    virtual bool isMaster() const = 0;
};

}  // namespace gloam
