/*
 * Runs either end of a shared room over one ENet host, as the master if the port can be bound and
 * as a client otherwise. Requests such as joining change state at once on the master; on a client
 * they send a message, and the state moves on when the answer reaches clientReceive. Everything
 * depends on poll being called regularly: it takes network events, checks the connection deadline,
 * sends what is queued and then delivers reports. Listeners are called only from there, never from
 * inside a request. Network objects are recorded in m_objects first and then copied into the
 * scene.
 */
#include "platform/services/EnetRoomService.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/NetworkObject.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace gloam {
namespace {

// Events taken from the socket in one poll, so a flood cannot hold the frame.
constexpr int kMaxEventsPerPoll = 64;
// Refused messages a peer may send before it is dropped; only the first few are logged.
constexpr int kMaxRefused = 8;
constexpr int kLoggedRefusals = 3;

// The static initializer runs once per process, so a failed start is remembered and not tried
// again. The matching shutdown is registered only after a successful start.
bool enetReady() {
    static bool ready = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

bool parseAddress(const std::string& text, int port, ENetAddress& out) {
    out.port = static_cast<enet_uint16>(port);
    // Dotted numbers only: an address from the settings never goes to a name lookup.
    return enet_address_set_host_ip(&out, text.c_str()) == 0;
}

}  // namespace

// The settings are held by reference and must outlive the service.
EnetRoomService::EnetRoomService(Runtime& runtime, const RoomSettings& settings)
    : m_runtime(runtime), m_settings(settings) {
    m_reports.reserve(16);
    m_delivering.reserve(16);
    m_members.reserve(room::kMaxPlayers);
    m_players.reserve(room::kMaxPlayers);
    m_objects.reserve(room::kMaxPlayers);
}

// No report is queued, since no later poll could deliver it.
EnetRoomService::~EnetRoomService() { leave(DisconnectCause::Left, false); }

// Adding a target twice has no effect while its first entry is live. An expired entry does not
// count, so the target can be added anew before deliverReports clears the old entry out.
void EnetRoomService::addListener(Component& owner, RoomCallbacks& target) {
    for (const auto& t : m_targets)
        if (t.refersTo(target) && t) return;
    m_targets.emplace_back(owner, target);
}

void EnetRoomService::removeListener(RoomCallbacks& target) {
    std::erase_if(m_targets, [&](const ListenerRef<RoomCallbacks>& t) { return t.refersTo(target); });
}

// True means only that the start succeeded. A master is connected at once, but a client still has
// to receive Welcome, and both learn of it through a report at a poll.
bool EnetRoomService::connect() {
    if (m_state != RoomState::Disconnected) {
        log::error("room", "connect refused: the client is already connected or connecting");
        return false;
    }
    if (!enetReady()) {
        log::error("room", "the network library could not be started; no room");
        return false;
    }
    if (!room::isValidName(m_settings.appId)) {
        log::error("room", "the app id of the room settings is no valid name; no room");
        return false;
    }
    // The order decides the role: an instance tries to own the port first and turns to the client
    // role only when that fails.
    return startMaster() || startClient();
}

bool EnetRoomService::startMaster() {
    ENetAddress address;
    if (!parseAddress(m_settings.bindAddress, m_settings.port, address)) {
        log::error("room", "bind address '{}' is no numeric address; no room", m_settings.bindAddress);
        return false;
    }
    m_host = enet_host_create(&address, static_cast<size_t>(m_settings.maxPlayers), 1, 0, 0);
    if (!m_host) return false;  // the port is taken: another instance is the master
    m_host->maximumPacketSize = room::kMaxMessageBytes;
    m_host->maximumWaitingData = 16 * room::kMaxMessageBytes;
    // Clients on one machine share an address, so the limit per address is set as high as the
    // limit on peers; a lower one would turn local players away.
    m_host->duplicatePeers = static_cast<size_t>(m_settings.maxPlayers);
    ENetAddress bound{};
    // With port 0 in the settings the system picks a free port, so the real number has to be read
    // back from the socket.
    enet_socket_get_address(m_host->socket, &bound);
    m_boundPort = bound.port;
    m_role = Role::Master;
    // freeNumber starts at 2 because the master holds 1.
    m_number = 1;
    m_state = RoomState::Connected;
    log::info("room", "master of the local room service on {}:{}", m_settings.bindAddress, m_boundPort);
    report(Report::Kind::Connected);
    return true;
}

bool EnetRoomService::startClient() {
    ENetAddress local, master;
    // Port 0 for the local end lets the system choose, so several clients can run beside the
    // master on one machine.
    if (!parseAddress(m_settings.bindAddress, 0, local) ||
        !parseAddress(m_settings.masterAddress, m_settings.port, master)) {
        log::error("room", "master address '{}' is no numeric address; no room", m_settings.masterAddress);
        return false;
    }
    // Port 0 makes sense for binding only. A client needs the master's actual port, and here it is
    // unknown.
    if (m_settings.port == 0) {
        log::error("room", "the local room could not be opened on a free port");
        return false;
    }
    m_host = enet_host_create(&local, 1, 1, 0, 0);
    if (!m_host) {
        log::error("room", "no socket could be opened on {}; no room", m_settings.bindAddress);
        return false;
    }
    m_host->maximumPacketSize = room::kMaxMessageBytes;
    m_host->maximumWaitingData = 64 * room::kMaxMessageBytes;
    // Only begins the handshake; the result arrives as an event in poll. The data value travels
    // with the request, and masterConnect drops a connection that brings another one.
    m_master = enet_host_connect(m_host, &master, 1, room::kConnectData);
    if (!m_master) {
        closeHost();
        log::error("room", "cannot connect to the master at {}:{}", m_settings.masterAddress, m_settings.port);
        return false;
    }
    m_role = Role::Client;
    m_state = RoomState::Connecting;
    // Refusals are counted per connection, so a new one starts from zero, while m_refusedTotal
    // runs on.
    m_masterRefused = 0;
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(m_settings.connectTimeoutSeconds));
    log::info("room", "connecting to the master at {}:{}", m_settings.masterAddress, m_settings.port);
    return true;
}

bool EnetRoomService::joinLobby() {
    if (m_state != RoomState::Connected) {
        log::error("room", "join lobby refused: not connected to the master");
        return false;
    }
    // The master has nobody to ask and enters the lobby directly. A client waits in JoiningLobby
    // until LobbyJoined arrives.
    if (m_role == Role::Master) {
        m_state = RoomState::InLobby;
        report(Report::Kind::Lobby);
        return true;
    }
    room::Message m;
    m.type = room::MessageType::JoinLobby;
    m_state = RoomState::JoiningLobby;
    return send(m_master, m);
}

bool EnetRoomService::joinOrCreateRoom(std::string_view roomName, const RoomOptions* options, const Lobby*,
                                       std::span<const std::string>) {
    // The lobby is optional: a connected player may go straight to a room.
    if (m_state != RoomState::InLobby && m_state != RoomState::Connected) {
        log::error("room", "join or create room refused: not connected to the master, or already in a room");
        return false;
    }
    if (!room::isValidName(roomName)) {
        log::error("room", "join or create room refused: a room name is 1 to 32 letters, digits, '_', '-' or '.'");
        return false;
    }
    // Without options the value is 0, which masterJoinRoom replaces with the settings' limit. With
    // a setting of 4, a wish for 10 becomes 4 and a wish for -1 becomes 0.
    const int maxPlayers = options ? std::clamp(options->maxPlayers, 0, m_settings.maxPlayers) : 0;
    if (m_role == Role::Master) {
        bool created = false;
        // A failed join still returns true, because the request was carried out; the reason
        // reaches listeners through onJoinFailed, as it does on a client.
        if (const int code = masterJoinRoom(roomName, maxPlayers, created)) {
            report(Report::Kind::JoinFailed, code);
            return true;
        }
        // Set only after masterJoinRoom, which would otherwise count the master as already seated,
        // and before spawnLocal, which does nothing outside a room.
        m_state = RoomState::InRoom;
        if (created) report(Report::Kind::Created);
        report(Report::Kind::Joined);
        room::Message entered;
        entered.type = room::MessageType::PlayerEntered;
        entered.number = m_number;
        sendToRoom(entered, m_number);
        // Clients may have spawned objects while the master was outside the room. Those were
        // recorded without a local copy, which is made now.
        for (const NetObject& o : m_objects) spawnLocal(o.spawn);
        return true;
    }
    room::Message m;
    m.type = room::MessageType::JoinOrCreateRoom;
    m.setName(roomName);
    m.count = maxPlayers;
    m_state = RoomState::Joining;
    return send(m_master, m);
}

bool EnetRoomService::spawn(std::string_view objectName, Vec3 position, Quat rotation, int group,
                            std::span<const std::string>) {
    if (!inRoom()) {
        // A name that fails the check is logged as "?" so that its raw text stays out of the log.
        log::error("room", "cannot spawn '{}': not in a room", room::isValidName(objectName) ? objectName : "?");
        return false;
    }
    room::Message m;
    m.type = room::MessageType::Instantiate;
    if (!m.setName(objectName) || group < 0 || group > 255) {
        log::error("room", "cannot spawn: the object name or interest group is not valid");
        return false;
    }
    m.position = position;
    m.rotation = rotation;
    m.group = group;
    if (m_role == Role::Master) {
        const char* why = nullptr;
        if (!masterSpawn(m_number, m, why)) {
            log::error("room", "cannot spawn '{}': {}", objectName, why);
            return false;
        }
        return true;
    }
    // For a client, true means only that the request was queued. The object appears when the
    // master answers with Spawned; a refusal brings no reply.
    return send(m_master, m);
}

void EnetRoomService::disconnect() { leave(DisconnectCause::Left, true); }

void EnetRoomService::sceneEnding(Scene&) {
    // The copies of network objects end with the scene; the room is left with them.
    m_objects.clear();
    if (m_role != Role::None) leave(DisconnectCause::SceneEnded, false);
    // Drops reports still waiting, so that listeners are not told later about a room that ended
    // with the scene.
    m_reports.clear();
}

// Calling this without a role does nothing, so the destructor may run after an earlier leave. The
// object copies go first, then the peers are told, and last the host is destroyed, because the
// peers belong to it.
void EnetRoomService::leave(DisconnectCause cause, bool reportIt) {
    if (m_role == Role::None) return;
    // The reference gives null when a copy is already gone from the scene, and such a record is
    // skipped.
    for (const NetObject& o : m_objects)
        if (SceneObject* s = o.local.get()) s->scene().destroy(*s);
    m_objects.clear();
    for (Member& member : m_members) enet_peer_disconnect_now(member.peer, 0);
    if (m_master) enet_peer_disconnect_now(m_master, 0);
    closeHost();
    // Queued after closeHost, which leaves m_reports alone, so the report survives the reset and
    // is delivered by deliverReports even though no host remains.
    if (reportIt) report(Report::Kind::Disconnected, static_cast<int>(cause));
}

// Destroying the host frees its peers, so m_master and the peer pointers in m_members must be
// dropped with it. Network objects are left to the caller.
void EnetRoomService::closeHost() {
    if (m_host) enet_host_destroy(m_host);
    m_host = nullptr;
    m_master = nullptr;
    m_members.clear();
    m_players.clear();
    m_role = Role::None;
    m_state = RoomState::Disconnected;
    m_number = 0;
    m_boundPort = 0;
    m_roomOpen = false;
    m_roomNameLength = 0;
}

int EnetRoomService::playerCount() const {
    if (!inRoom()) return 0;
    if (m_role == Role::Master) return roomPlayers();
    // The client's list includes the player itself, added when RoomJoined arrives.
    return static_cast<int>(m_players.size());
}

bool EnetRoomService::send(ENetPeer* peer, const room::Message& m) {
    uint8_t buffer[room::kMaxMessageBytes];
    // A size of 0 means that the message could not be encoded.
    const size_t size = room::encode(m, buffer);
    if (size == 0 || !peer) {
        log::error("room", "a message could not be written; not sent");
        return false;
    }
    // Reliable packets on the one channel arrive in the order they were sent. The protocol needs
    // this, for example for RoomJoined to come before the spawns that follow it.
    ENetPacket* packet = enet_packet_create(buffer, size, ENET_PACKET_FLAG_RELIABLE);
    if (!packet || enet_peer_send(peer, 0, packet) != 0) {
        // ENet takes over the packet only when sending succeeds; after a failure it still belongs
        // to this function.
        if (packet) enet_packet_destroy(packet);
        log::error("room", "a message could not be sent");
        return false;
    }
    return true;
}

// `count` is the caller's own counter, a member's on the master or m_masterRefused on a client,
// and is raised here. Refusals 1 to 3 are logged and the 8th drops the peer.
void EnetRoomService::refuse(ENetPeer* peer, int& count, const char* why) {
    ++m_refusedTotal;
    ++count;
    if (count <= kLoggedRefusals) log::warn("room", "refused a message from a peer: {}", why);
    // Tested for equality, so the disconnect is requested once even if more bad messages arrive
    // before it completes.
    if (count == kMaxRefused && peer) {
        log::warn("room", "a peer sent {} refused messages and is dropped", kMaxRefused);
        enet_peer_disconnect_later(peer, 0);
    }
}

void EnetRoomService::poll() {
    if (m_host) {
        ENetEvent event;
        // Handling an event can end in leave, which destroys the host, so m_host is tested again
        // before each call. The timeout of 0 keeps the call from waiting.
        for (int i = 0; i < kMaxEventsPerPoll && m_host && enet_host_service(m_host, &event, 0) > 0; ++i) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    if (m_role == Role::Master) {
                        masterConnect(event.peer, event.data);
                    } else if (event.peer == m_master) {
                        room::Message hello;
                        hello.type = room::MessageType::Hello;
                        hello.setName(m_settings.appId);
                        send(m_master, hello);
                    }
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    room::Message m;
                    const char* why = nullptr;
                    const bool ok = room::decode({event.packet->data, event.packet->dataLength}, m, why);
                    // The packet is released before the message is handled, so nothing used below
                    // may point into its data.
                    enet_packet_destroy(event.packet);
                    if (m_role == Role::Master) {
                        Member* from = memberOf(event.peer);
                        // A peer without a member entry has no counter to charge, so its message
                        // is dropped silently.
                        if (!from) break;
                        if (!ok) refuse(from->peer, from->refused, why);
                        else masterReceive(*from, m);
                    } else if (event.peer == m_master) {
                        if (!ok) refuse(m_master, m_masterRefused, why);
                        else clientReceive(m);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    if (m_role == Role::Master) {
                        masterDisconnect(event.peer);
                    } else if (event.peer == m_master) {
                        // Read before leave, which resets the state. It separates a master that
                        // never answered from one that went away.
                        const bool wasConnecting = m_state == RoomState::Connecting;
                        // The connection is already closed, and clearing the pointer keeps leave
                        // from disconnecting it a second time.
                        m_master = nullptr;
                        log::info("room", "{}", wasConnecting ? "the master could not be reached" : "the master has left");
                        leave(wasConnecting ? DisconnectCause::NoAnswer : DisconnectCause::MasterLeft, true);
                    }
                    break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
        if (m_role == Role::Master) masterPoll();
        // Covers the whole introduction: a client that is connected but has not received Welcome
        // by the deadline gives up as well.
        if (m_role == Role::Client && m_state == RoomState::Connecting && Clock::now() > m_deadline) {
            log::info("room", "no answer from the master within {} s", m_settings.connectTimeoutSeconds);
            leave(DisconnectCause::NoAnswer, true);
        }
        // Sending only queues packets; this puts them on the wire now and not at the next poll.
        if (m_host) enet_host_flush(m_host);
    }
    // Runs even without a host, since a Disconnected report is often queued by the very step that
    // closed it.
    deliverReports();
}

void EnetRoomService::deliverReports() {
    if (m_reports.empty()) return;
    // Reports raised while these are delivered wait for the next poll.
    std::swap(m_reports, m_delivering);
    for (const Report& r : m_delivering) {
        // Goes by index and reads the size anew on each pass, because a callback may add a
        // listener and make the vector reallocate. A listener added this way already hears the
        // current report.
        for (size_t i = 0; i < m_targets.size(); ++i) {
            RoomCallbacks* t = m_targets[i].get();
            if (!t) continue;
            switch (r.kind) {
                case Report::Kind::Connected: t->OnConnectedToMaster(); break;
                case Report::Kind::Lobby: t->OnJoinedLobby(); break;
                case Report::Kind::Created: t->onRoomCreated(); break;
                case Report::Kind::Joined: t->onRoomJoined(); break;
                case Report::Kind::JoinFailed: t->onJoinFailed(static_cast<JoinFailure>(r.value)); break;
                case Report::Kind::Entered: t->onPlayerJoined(r.value); break;
                case Report::Kind::Left: t->onPlayerLeft(r.value); break;
                case Report::Kind::Disconnected: t->onDisconnected(static_cast<DisconnectCause>(r.value)); break;
            }
        }
    }
    m_delivering.clear();
    // Expired entries are removed only after the loops, so the positions they use do not shift
    // here.
    std::erase_if(m_targets, [](const ListenerRef<RoomCallbacks>& t) { return !t; });
}

// Each answer is accepted only in the state that waits for it. As in masterReceive, `break` leads
// to the refusal at the end and `return` means handled.
void EnetRoomService::clientReceive(const room::Message& m) {
    using room::MessageType;
    const char* why = nullptr;
    switch (m.type) {
        case MessageType::Welcome:
            if (m_state != RoomState::Connecting) break;
            m_number = m.number;
            m_state = RoomState::Connected;
            log::info("room", "connected to the master as player {}", m_number);
            report(Report::Kind::Connected);
            return;
        case MessageType::Refused:
            log::info("room", "the master refused this client (code {})", m.code);
            // Closes the host and clears m_master, so nothing after this may use the connection.
            leave(DisconnectCause::Refused, true);
            return;
        case MessageType::LobbyJoined:
            if (m_state != RoomState::JoiningLobby) break;
            m_state = RoomState::InLobby;
            report(Report::Kind::Lobby);
            return;
        case MessageType::RoomJoined:
            // The number must be the one that Welcome assigned.
            if (m_state != RoomState::Joining || m.number != m_number) break;
            std::memcpy(m_roomName, m.name, m.nameLength);
            m_roomNameLength = m.nameLength;
            m_state = RoomState::InRoom;
            // The list starts with this player alone; the others are added by the PlayerEntered
            // messages that follow.
            m_players.clear();
            m_players.push_back(m_number);
            if (m.flag) report(Report::Kind::Created);
            report(Report::Kind::Joined);
            return;
        case MessageType::JoinFailed:
            if (m_state != RoomState::Joining) break;
            m_state = RoomState::InLobby;
            // Any code other than RoomFull is reported as OtherRoom, so listeners never receive a
            // value from the network that the enum does not know.
            report(Report::Kind::JoinFailed,
                   m.code == static_cast<int>(JoinFailure::RoomFull) ? m.code : static_cast<int>(JoinFailure::OtherRoom));
            return;
        case MessageType::PlayerEntered:
            if (!inRoom()) break;
            // A repeated number is not added twice, and the list cannot outgrow the largest room.
            if (std::find(m_players.begin(), m_players.end(), m.number) == m_players.end() &&
                m_players.size() < static_cast<size_t>(room::kMaxPlayers))
                m_players.push_back(m.number);
            report(Report::Kind::Entered, m.number);
            return;
        case MessageType::PlayerLeft:
            if (!inRoom()) break;
            std::erase(m_players, m.number);
            despawn(m.number);
            report(Report::Kind::Left, m.number);
            return;
        case MessageType::Spawned:
            if (!inRoom()) break;
            if (!acceptSpawn(m, why)) {
                refuse(m_master, m_masterRefused, why);
                return;
            }
            // A spawn may name a player who is not in the list yet, so its owner is added here
            // too.
            if (std::find(m_players.begin(), m_players.end(), m.number) == m_players.end() &&
                m_players.size() < static_cast<size_t>(room::kMaxPlayers))
                m_players.push_back(m.number);
            m_objects.push_back({m, {}});
            spawnLocal(m);
            return;
        default:
            refuse(m_master, m_masterRefused, "a message that only clients send");
            return;
    }
    refuse(m_master, m_masterRefused, "a message out of turn");
}

// The client checks the master's spawns by itself. Player number and view must both be new,
// because despawn finds objects by number and spawnLocal finds them by view.
bool EnetRoomService::acceptSpawn(const room::Message& s, const char*& why) const {
    if (s.nameView() != m_settings.playerObject) {
        why = "a spawn of a network object other than the player object";
        return false;
    }
    for (const NetObject& o : m_objects)
        if (o.spawn.number == s.number || o.spawn.view == s.view) {
            why = "a second spawn for the same player or view";
            return false;
        }
    if (m_objects.size() >= static_cast<size_t>(room::kMaxPlayers)) {
        why = "more network objects than players";
        return false;
    }
    return true;
}

// Makes the scene copy for a record already in m_objects. Without a scene, a record or a room, or
// when the copy exists, it does nothing, so calling it again makes no duplicate. If the template
// cannot be loaded, the record stays without a copy.
void EnetRoomService::spawnLocal(const room::Message& s) {
    Scene* scene = m_runtime.scene();
    // Points into m_objects, so no object may be added or removed until its last use below.
    NetObject* record = nullptr;
    for (NetObject& o : m_objects)
        if (o.spawn.view == s.view) record = &o;
    if (!scene || !record || record->local || !inRoom()) return;
    std::vector<DocError> errors;
    const std::string name(s.nameView());
    Template* t = loadTemplate(name, m_runtime.assets(), errors);
    if (!t) {
        for (const DocError& e : errors) log::error("room", "{}", e.text());
        log::error("room", "network object '{}' has no template; not spawned", name);
        return;
    }
    SceneObject* copy = gloam::instantiate(*t, *scene);
    if (!copy) return;
    copy->transform().setPosition(s.position);
    copy->transform().setRotation(s.rotation);
    copy->addComponent<NetworkObject>()->assign(static_cast<int>(s.view), s.number, s.number == m_number, name);
    // Links the copy to its record, which is how leave and despawn find it to destroy it.
    record->local = copy;
    log::info("room", "spawned '{}' of player {}{}", name, s.number, s.number == m_number ? " (this one)" : "");
}

// The copies are destroyed before the records go, since the records hold the only link to them
// here. A number without objects changes nothing.
void EnetRoomService::despawn(int number) {
    for (const NetObject& o : m_objects)
        if (o.spawn.number == number)
            if (SceneObject* s = o.local.get()) s->scene().destroy(*s);
    std::erase_if(m_objects, [&](const NetObject& o) { return o.spawn.number == number; });
}

}  // namespace gloam
