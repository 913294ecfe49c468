#pragma once
// The local realtime room service over ENet (reliable UDP). The first instance to connect
// becomes the master: it binds the settings' address and port (loopback unless told
// otherwise) and holds the one room; an instance that finds the port taken connects to the
// master there as a client. The master is the authority of the room: it welcomes clients
// of the same app id, numbers the players, and spawns network objects for them. A player
// may have spawned for it only its own player object (the settings name the one network
// object allowed), once, owned by itself; every message is checked (see RoomProtocol.h)
// and a peer that keeps sending refused messages, or says nothing, is dropped.
//
// The room belongs to the scene it was joined in: when that scene ends the instance
// leaves, and the others remove its player.

#include "platform/core/Ref.h"
#include "platform/services/RoomProtocol.h"
#include "platform/services/RoomService.h"
#include "platform/services/ServiceSettings.h"

#include <chrono>
#include <cstdint>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace gloam {

class Runtime;
class SceneObject;

class EnetRoomService : public RoomService {
public:
    EnetRoomService(Runtime& runtime, const RoomSettings& settings);
    ~EnetRoomService() override;

    void addListener(Component& owner, RoomCallbacks& target) override;
    void removeListener(RoomCallbacks& target) override;
    bool connect() override;
    bool joinLobby() override;
    bool joinOrCreateRoom(std::string_view roomName, const RoomOptions* options, const Lobby* lobby,
                          std::span<const std::string> expectedUsers) override;
    bool spawn(std::string_view objectName, Vec3 position, Quat rotation, int group,
               std::span<const std::string> data) override;
    void disconnect() override;
    RoomState state() const override { return m_state; }
    int localPlayer() const override { return inRoom() ? m_number : 0; }
    int playerCount() const override;
    bool isMaster() const override { return m_role == Role::Master; }
    void poll() override;
    void sceneEnding(Scene& scene) override;

    // The port the master listens on (useful when the settings asked for a free one).
    int boundPort() const { return m_boundPort; }
    // Messages refused since the service was made.
    int refusedMessages() const { return m_refusedTotal; }
    size_t networkObjects() const { return m_objects.size(); }

private:
    enum class Role { None, Master, Client };
    using Clock = std::chrono::steady_clock;
    struct Member {
        _ENetPeer* peer = nullptr;
        int number = 0;
        bool welcomed = false;
        bool inLobby = false;
        bool inRoom = false;
        int refused = 0;
        Clock::time_point connectedAt;
    };
    struct NetObject {
        room::Message spawn;  // the Spawned message that made it
        Ref<SceneObject> local;
    };
    struct Report {
        enum class Kind { Connected, Lobby, Created, Joined, JoinFailed, Entered, Left, Disconnected } kind;
        int value = 0;
    };

    bool inRoom() const { return m_state == RoomState::InRoom; }
    bool startMaster();
    bool startClient();
    void closeHost();
    void leave(DisconnectCause cause, bool report);
    void report(Report::Kind kind, int value = 0) { m_reports.push_back({kind, value}); }
    void deliverReports();
    bool send(_ENetPeer* peer, const room::Message& m);
    void sendToRoom(const room::Message& m, int except);
    // A message that was refused: one log line (for the first few of a peer), and the peer
    // is dropped after too many.
    void refuse(_ENetPeer* peer, int& count, const char* why);

    // Master side (EnetRoomMaster.cpp).
    void masterConnect(_ENetPeer* peer, uint32_t data);
    void masterDisconnect(_ENetPeer* peer);
    void masterReceive(Member& from, const room::Message& m);
    void masterPoll();
    // Opens the room or checks there is a seat in it; 0, or the JoinFailure.
    int masterJoinRoom(std::string_view name, int maxPlayers, bool& created);
    // Accepts a spawn of `objectName` for `owner`; false with the reason refused.
    bool masterSpawn(int owner, const room::Message& request, const char*& why);
    Member* memberOf(_ENetPeer* peer);
    int freeNumber() const;
    int roomPlayers() const;

    // Client side.
    void clientReceive(const room::Message& m);
    bool acceptSpawn(const room::Message& spawned, const char*& why) const;

    // Both: the copies of network objects in the scene.
    void spawnLocal(const room::Message& spawned);
    void despawn(int number);

    Runtime& m_runtime;
    const RoomSettings& m_settings;
    std::vector<ListenerRef<RoomCallbacks>> m_targets;
    std::vector<Report> m_reports;
    std::vector<Report> m_delivering;

    Role m_role = Role::None;
    RoomState m_state = RoomState::Disconnected;
    _ENetHost* m_host = nullptr;
    _ENetPeer* m_master = nullptr;  // a client's connection to the master
    int m_boundPort = 0;
    int m_number = 0;
    Clock::time_point m_deadline;
    int m_masterRefused = 0;
    int m_refusedTotal = 0;

    // The room, as the master holds it (a client keeps its name and players).
    char m_roomName[room::kMaxNameBytes] = {};
    uint8_t m_roomNameLength = 0;
    bool m_roomOpen = false;
    int m_roomMaxPlayers = 0;
    std::vector<Member> m_members;  // master: connected clients
    std::vector<int> m_players;     // client: players in the room
    std::vector<NetObject> m_objects;
};

}  // namespace gloam
