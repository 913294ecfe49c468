// The master's side of the local room service: welcoming clients, the one room, and the
// spawns it allows.

#include "platform/core/Log.h"
#include "platform/services/EnetRoomService.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>

namespace gloam {
namespace {

// The code of a Refused message.
constexpr int kOtherApp = 1;

}  // namespace

// The pointer leads into m_members, so it holds only until a member is added or removed. Null
// means the peer has no seat, as for a connection that masterConnect turned away.
EnetRoomService::Member* EnetRoomService::memberOf(ENetPeer* peer) {
    for (Member& m : m_members)
        if (m.peer == peer) return &m;
    return nullptr;
}

// Number 1 belongs to the master, so clients take the lowest unused number from 2 up: with 2 and 4
// seated, the next client gets 3. Zero means that none is free.
int EnetRoomService::freeNumber() const {
    for (int a = 2; a <= room::kMaxPlayers; ++a)
        if (std::none_of(m_members.begin(), m_members.end(), [&](const Member& m) { return m.number == a; })) return a;
    return 0;
}

// The master has no entry in m_members and is counted through its own state. It may be outside the
// room while clients are in it, and then only they count.
int EnetRoomService::roomPlayers() const {
    int n = m_state == RoomState::InRoom ? 1 : 0;
    for (const Member& m : m_members) n += m.inRoom ? 1 : 0;
    return n;
}

void EnetRoomService::masterConnect(ENetPeer* peer, uint32_t data) {
    const int number = freeNumber();
    if (data != room::kConnectData || number == 0 || m_members.size() >= static_cast<size_t>(m_settings.maxPlayers)) {
        log::warn("room", "a connection {} was dropped", data != room::kConnectData ? "of another protocol" : "beyond the last seat");
        // No member has been stored yet, and ENet raises no disconnect event for this call, so
        // nothing is left to clean up.
        enet_peer_disconnect_now(peer, 0);
        return;
    }
    m_members.push_back({peer, number, false, false, false, 0, Clock::now()});
}

void EnetRoomService::masterDisconnect(ENetPeer* peer) {
    Member* member = memberOf(peer);
    if (!member) return;
    // Copied first, because erasing the member leaves the pointer dangling.
    const int number = member->number;
    const bool wasInRoom = member->inRoom;
    std::erase_if(m_members, [&](const Member& m) { return m.peer == peer; });
    // The number may go to the next client, and masterSpawn would refuse that client its object if
    // the old one were still listed.
    despawn(number);
    if (!wasInRoom) return;
    log::info("room", "player {} left the room", number);
    room::Message left;
    left.type = room::MessageType::PlayerLeft;
    left.number = number;
    sendToRoom(left, number);
    // The master's own listeners hear of players leaving only while the master itself is in the
    // room.
    if (inRoom()) report(Report::Kind::Left, number);
    if (roomPlayers() == 0) m_roomOpen = false;  // an empty room closes
}

void EnetRoomService::masterPoll() {
    // A peer that never says who it is gets no seat for long.
    const auto now = Clock::now();
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_settings.connectTimeoutSeconds));
    for (Member& m : m_members)
        if (!m.welcomed && now - m.connectedAt > limit) {
            log::warn("room", "a peer that did not introduce itself is dropped");
            m.connectedAt = now;  // once; the disconnect report removes it
            enet_peer_disconnect_later(m.peer, 0);
        }
}

// `except` is a player number, not an index. Zero matches no member, so it reaches every client in
// the room.
void EnetRoomService::sendToRoom(const room::Message& m, int except) {
    for (const Member& member : m_members)
        if (member.inRoom && member.number != except) send(member.peer, m);
}

// Runs before the caller marks the joiner as in the room, so roomPlayers leaves the joiner out: in
// a room for 2, a count of 1 still admits one more and a count of 2 is full. The name must already
// fit m_roomName, since its length is not checked here.
int EnetRoomService::masterJoinRoom(std::string_view name, int maxPlayers, bool& created) {
    created = false;
    if (m_roomOpen && std::string_view(m_roomName, m_roomNameLength) != name) return static_cast<int>(JoinFailure::OtherRoom);
    if (!m_roomOpen) {
        std::memcpy(m_roomName, name.data(), name.size());
        m_roomNameLength = static_cast<uint8_t>(name.size());
        // Zero or less asks for the settings' limit: a request of 0 with a setting of 4 opens a
        // room for 4.
        m_roomMaxPlayers = maxPlayers > 0 ? maxPlayers : m_settings.maxPlayers;
        m_roomOpen = true;
        created = true;
        log::info("room", "room '{}' created for up to {} players", name, m_roomMaxPlayers);
    } else if (roomPlayers() >= m_roomMaxPlayers) {
        return static_cast<int>(JoinFailure::RoomFull);
    }
    return 0;
}

bool EnetRoomService::masterSpawn(int owner, const room::Message& request, const char*& why) {
    if (request.nameView() != m_settings.playerObject) {
        why = "a player may spawn only its own player object";
        return false;
    }
    for (const NetObject& o : m_objects)
        if (o.spawn.number == owner) {
            why = "this player's object is spawned already";
            return false;
        }
    room::Message spawned = request;
    spawned.type = room::MessageType::Spawned;
    spawned.number = owner;  // never the sender's say: the owner is who asked
    // With one object per owner this number is unique: player 3 gets view 3001.
    spawned.view = static_cast<uint32_t>(owner) * 1000u + 1u;
    // spawnLocal looks the record up by its view, so the record must be stored first. While the
    // master is outside the room spawnLocal does nothing, and joinOrCreateRoom makes the copy when
    // the master enters.
    m_objects.push_back({spawned, {}});
    // Goes to the asking client too, which makes its own copy only when this message arrives.
    sendToRoom(spawned, 0);
    spawnLocal(spawned);
    return true;
}

// In the switch, `return` means the message was handled, while `break` leads to the refusal at the
// end, which counts against the peer.
void EnetRoomService::masterReceive(Member& from, const room::Message& m) {
    using room::MessageType;
    if (m.type != MessageType::Hello && !from.welcomed) {
        refuse(from.peer, from.refused, "a message before the client introduced itself");
        return;
    }
    switch (m.type) {
        case MessageType::Hello: {
            if (from.welcomed) break;
            if (m.nameView() != m_settings.appId) {
                room::Message no;
                no.type = MessageType::Refused;
                no.code = kOtherApp;
                send(from.peer, no);
                // Lets the queued Refused message go out before the connection closes.
                enet_peer_disconnect_later(from.peer, 0);
                log::warn("room", "a client of another app was refused");
                return;
            }
            from.welcomed = true;
            room::Message welcome;
            welcome.type = MessageType::Welcome;
            welcome.number = from.number;
            send(from.peer, welcome);
            log::info("room", "player {} connected", from.number);
            return;
        }
        case MessageType::JoinLobby: {
            if (from.inLobby) break;
            from.inLobby = true;
            room::Message joined;
            joined.type = MessageType::LobbyJoined;
            send(from.peer, joined);
            return;
        }
        case MessageType::JoinOrCreateRoom: {
            if (from.inRoom) break;
            bool created = false;
            const int code = masterJoinRoom(m.nameView(), std::min(static_cast<int>(m.count), m_settings.maxPlayers), created);
            if (code != 0) {
                room::Message failed;
                failed.type = MessageType::JoinFailed;
                failed.code = code;
                send(from.peer, failed);
                return;
            }
            // Set after the seat check and before roomPlayers below, so that the count sent
            // includes the newcomer.
            from.inRoom = true;
            room::Message joined;
            joined.type = MessageType::RoomJoined;
            joined.setName(m.nameView());
            joined.number = from.number;
            joined.flag = created;
            joined.count = roomPlayers();
            // Must be the first of these messages: the client refuses PlayerEntered and Spawned
            // until RoomJoined has put it in the room.
            send(from.peer, joined);
            // The newcomer learns who is there and what they have spawned; the others
            // learn of the newcomer.
            room::Message entered;
            entered.type = MessageType::PlayerEntered;
            // The master is not in m_members, so the loop below would miss it.
            if (inRoom()) {
                entered.number = m_number;
                send(from.peer, entered);
            }
            for (const Member& other : m_members)
                if (other.inRoom && other.number != from.number) {
                    entered.number = other.number;
                    send(from.peer, entered);
                }
            for (const NetObject& o : m_objects) send(from.peer, o.spawn);
            entered.number = from.number;
            sendToRoom(entered, from.number);
            if (inRoom()) report(Report::Kind::Entered, from.number);
            log::info("room", "player {} joined room '{}'", from.number, m.nameView());
            return;
        }
        case MessageType::Instantiate: {
            if (!from.inRoom) break;
            const char* why = nullptr;
            if (!masterSpawn(from.number, m, why)) refuse(from.peer, from.refused, why);
            return;
        }
        default:
            refuse(from.peer, from.refused, "a message that only the master sends");
            return;
    }
    refuse(from.peer, from.refused, "a message out of turn");
}

}  // namespace gloam
