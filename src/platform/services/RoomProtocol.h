#pragma once
// The messages of the local room service, between clients and the master that holds the
// room. A message is a small binary packet: two magic bytes, the protocol version, the
// message type, then the fields of that type, little-endian, and nothing after them.
// Names (app ids, room names, network-object names) are 1 to 32 bytes of letters, digits,
// '_', '-' and '.'. decode() refuses, with the reason, anything that is not exactly one
// well-formed message: too long, truncated, trailing bytes, unknown type, a bad name,
// positions that are no finite numbers or lie too far out, rotations that are not unit
// quaternions, player numbers outside the room's range.

#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace gloam::room {

inline constexpr size_t kMaxMessageBytes = 128;
inline constexpr size_t kMaxNameBytes = 32;
inline constexpr int kMaxPlayers = 16;
inline constexpr float kMaxCoordinate = 100000.0f;
inline constexpr uint8_t kVersion = 1;
// Sent as the connection's data: a peer of another protocol is dropped at once.
inline constexpr uint32_t kConnectData = 0x676c6d31;  // "glm1"

enum class MessageType : uint8_t {
    Hello = 1,         // client -> master: name = app id
    Welcome,           // master -> client: number = the client's player number
    Refused,           // master -> client: code
    JoinLobby,         // client -> master
    LobbyJoined,       // master -> client
    JoinOrCreateRoom,  // client -> master: name = room, count = most players (0: default)
    RoomJoined,        // master -> client: name = room, number, flag = created, count = players
    JoinFailed,        // master -> client: code
    Instantiate,       // client -> master: name = network object, position, rotation, group
    Spawned,           // master -> all in the room: view, number = owner, name, position, rotation, group
    PlayerEntered,     // master -> all in the room: number
    PlayerLeft,        // master -> all in the room: number
};
inline constexpr uint8_t kLastType = static_cast<uint8_t>(MessageType::PlayerLeft);

struct Message {
    MessageType type = MessageType::Hello;
    char name[kMaxNameBytes] = {};
    uint8_t nameLength = 0;
    int number = 0;
    int code = 0;
    int count = 0;
    bool flag = false;
    uint32_t view = 0;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    int group = 0;

    std::string_view nameView() const { return {name, nameLength}; }
    // False when the name is not a valid one.
    bool setName(std::string_view n);
};

bool isValidName(std::string_view name);

// Writes the message; returns its size, or 0 when a field does not fit its type (the
// buffer must hold kMaxMessageBytes).
size_t encode(const Message& m, std::span<uint8_t> out);
// Reads exactly one message; false with the reason when the packet is not one.
bool decode(std::span<const uint8_t> packet, Message& out, const char*& why);

}  // namespace gloam::room
