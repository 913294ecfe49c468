/*
 * Turns a Message into a packet and back through two small cursors over a byte span. Writer and
 * Reader both remember a failure, so encode() checks once at the end and decode() chains its reads
 * with &&. The switches in encode() and decode() define the field order of each type and must be
 * changed together. For example, a Hello named "abc" is 8 bytes: 'G', 'R', version 1, type 1,
 * length 3, then the three letters.
 */
#include "platform/services/RoomProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gloam::room {
namespace {

constexpr uint8_t kMagic0 = 'G';
constexpr uint8_t kMagic1 = 'R';

// Writes stay inside the span: a byte that does not fit is dropped and marks the message bad. The
// mark is never cleared, and finish() then returns 0 whatever was written before.
class Writer {
public:
    explicit Writer(std::span<uint8_t> out) : m_out(out) {}
    void u8(uint8_t v) {
        if (m_at + 1 > m_out.size()) m_bad = true;
        else m_out[m_at++] = v;
    }
    void u32(uint32_t v) {
        // Lowest byte first, independent of the machine's byte order: 0x01020304 goes out as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f32(float f) {
        uint32_t v;
        // Copies the bit pattern, so the float arrives exactly as it was, without breaking the
        // aliasing rules.
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void name(std::string_view n) {
        // Writing goes on after a bad name, with its length cut to one byte, but finish() already
        // has to return 0.
        if (!isValidName(n)) m_bad = true;
        u8(static_cast<uint8_t>(n.size()));
        for (char c : n) u8(static_cast<uint8_t>(c));
    }
    size_t finish() const { return m_bad ? 0 : m_at; }
    void fail() { m_bad = true; }

private:
    std::span<uint8_t> m_out;
    size_t m_at = 0;
    bool m_bad = false;
};

// Each read checks the remaining length before it moves the cursor and returns false on failure,
// which stops the && chains in decode().
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : m_in(in) {}
    bool u8(uint8_t& v) {
        if (m_at + 1 > m_in.size()) return fail("the message ends early");
        v = m_in[m_at++];
        return true;
    }
    bool u32(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!u8(b)) return false;
            v |= static_cast<uint32_t>(b) << (8 * i);
        }
        return true;
    }
    bool f32(float& f) {
        uint32_t v;
        if (!u32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool number(int& out) {
        uint8_t v;
        if (!u8(v)) return false;
        if (v < 1 || v > kMaxPlayers) return fail("a player number is outside the room's range");
        out = v;
        return true;
    }
    bool flag(bool& out) {
        uint8_t v;
        if (!u8(v)) return false;
        if (v > 1) return fail("a flag is neither 0 nor 1");
        out = v == 1;
        return true;
    }
    bool name(Message& m) {
        uint8_t n;
        if (!u8(n)) return false;
        if (n == 0 || n > kMaxNameBytes) return fail("a name is empty or longer than 32 bytes");
        // The length byte comes from the packet, so it is checked against the bytes left before
        // the view over them is made.
        if (m_at + n > m_in.size()) return fail("the message ends early");
        const std::string_view text(reinterpret_cast<const char*>(m_in.data() + m_at), n);
        if (!m.setName(text)) return fail("a name holds characters other than letters, digits, '_', '-' and '.'");
        m_at += n;
        return true;
    }
    bool pose(Message& m) {
        float f[7];
        for (float& v : f)
            if (!f32(v)) return false;
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(f[i]) || std::fabs(f[i]) > kMaxCoordinate) return fail("a position is no usable number");
        const float len2 = f[3] * f[3] + f[4] * f[4] + f[5] * f[5] + f[6] * f[6];
        // The tolerance is on the squared length: a length of 1.0004 gives about 1.0008 and
        // passes, 1.001 gives about 1.002 and is refused.
        if (!std::isfinite(len2) || std::fabs(len2 - 1.0f) > 1e-3f) return fail("a rotation is no unit quaternion");
        m.position = {f[0], f[1], f[2]};
        // The packet holds x, y, z, w, but the constructor takes w first, hence f[6] in front.
        // Normalizing removes the drift the tolerance allowed.
        m.rotation = glm::normalize(Quat(f[6], f[3], f[4], f[5]));
        return true;
    }
    bool group(Message& m) {
        uint8_t g;
        if (!u8(g)) return false;
        m.group = g;
        return true;
    }
    bool end() {
        if (m_at != m_in.size()) return fail("bytes follow the message");
        return true;
    }
    bool fail(const char* why) {
        // Keeps the first reason, the one nearest the cause.
        if (!m_why) m_why = why;
        return false;
    }
    const char* why() const { return m_why ? m_why : "malformed"; }

private:
    std::span<const uint8_t> m_in;
    size_t m_at = 0;
    const char* m_why = nullptr;
};

}  // namespace

bool isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

bool Message::setName(std::string_view n) {
    if (!isValidName(n)) return false;
    // No terminator is written, and a name of 32 bytes fills the array, so read it through
    // nameView() only.
    std::memcpy(name, n.data(), n.size());
    nameLength = static_cast<uint8_t>(n.size());
    return true;
}

size_t encode(const Message& m, std::span<uint8_t> out) {
    // The cap holds encode() to the size decode() accepts, even in a larger buffer. The longest
    // message, Spawned with a 32-byte name, takes 4 + 4 + 1 + 33 + 28 + 1 = 71 bytes.
    Writer w(out.first(std::min(out.size(), kMaxMessageBytes)));
    w.u8(kMagic0);
    w.u8(kMagic1);
    w.u8(kVersion);
    w.u8(static_cast<uint8_t>(m.type));
    auto number = [&](int a) {
        // Out-of-range values are caught before the cast, which would otherwise wrap them: 257
        // would go out as player 1.
        if (a < 1 || a > kMaxPlayers) w.fail();
        w.u8(static_cast<uint8_t>(a));
    };
    auto small = [&](int v) {
        if (v < 0 || v > 255) w.fail();
        w.u8(static_cast<uint8_t>(v));
    };
    auto pose = [&] {
        // The same order as Reader::pose() expects: position, then the rotation with w last.
        for (float f : {m.position.x, m.position.y, m.position.z, m.rotation.x, m.rotation.y, m.rotation.z, m.rotation.w})
            w.f32(f);
    };
    switch (m.type) {
        case MessageType::Hello: w.name(m.nameView()); break;
        case MessageType::Welcome: number(m.number); break;
        case MessageType::Refused:
        case MessageType::JoinFailed: small(m.code); break;
        case MessageType::JoinLobby:
        case MessageType::LobbyJoined: break;
        case MessageType::JoinOrCreateRoom:
            w.name(m.nameView());
            small(m.count);
            break;
        case MessageType::RoomJoined:
            w.name(m.nameView());
            number(m.number);
            w.u8(m.flag ? 1 : 0);
            small(m.count);
            break;
        case MessageType::Instantiate:
            w.name(m.nameView());
            pose();
            small(m.group);
            break;
        case MessageType::Spawned:
            w.u32(m.view);
            number(m.number);
            w.name(m.nameView());
            pose();
            small(m.group);
            break;
        case MessageType::PlayerEntered:
        case MessageType::PlayerLeft: number(m.number); break;
        default: w.fail();
    }
    return w.finish();
}

bool decode(std::span<const uint8_t> packet, Message& m, const char*& why) {
    // Fields that the message type does not carry keep their defaults. After a failure the message
    // may be partly filled, so use it only when decode() returns true.
    m = Message{};
    Reader r(packet);
    // Sets the reason only on failure; after a success the caller's why is left untouched.
    auto done = [&](bool ok) {
        if (!ok) why = r.why();
        return ok;
    };
    if (packet.size() > kMaxMessageBytes) {
        why = "the message is longer than 128 bytes";
        return false;
    }
    uint8_t magic0 = 0, magic1 = 0, version = 0, type = 0;
    if (!r.u8(magic0) || !r.u8(magic1) || !r.u8(version) || !r.u8(type)) return done(false);
    if (magic0 != kMagic0 || magic1 != kMagic1) return done(r.fail("not a message of the room service"));
    if (version != kVersion) return done(r.fail("a message of another protocol version"));
    // Checked before the cast, so the switch below meets named types only and needs no default.
    if (type < 1 || type > kLastType) return done(r.fail("an unknown message type"));
    m.type = static_cast<MessageType>(type);
    // Starts at 0 because code and count are assigned from it even when the read before them
    // failed.
    uint8_t v = 0;
    bool ok = true;
    switch (m.type) {
        case MessageType::Hello: ok = r.name(m); break;
        case MessageType::Welcome: ok = r.number(m.number); break;
        case MessageType::Refused:
        case MessageType::JoinFailed:
            ok = r.u8(v);
            m.code = v;
            break;
        case MessageType::JoinLobby:
        case MessageType::LobbyJoined: break;
        case MessageType::JoinOrCreateRoom:
            ok = r.name(m) && r.u8(v);
            m.count = v;
            break;
        case MessageType::RoomJoined:
            ok = r.name(m) && r.number(m.number) && r.flag(m.flag) && r.u8(v);
            m.count = v;
            break;
        case MessageType::Instantiate: ok = r.name(m) && r.pose(m) && r.group(m); break;
        case MessageType::Spawned: ok = r.u32(m.view) && r.number(m.number) && r.name(m) && r.pose(m) && r.group(m); break;
        case MessageType::PlayerEntered:
        case MessageType::PlayerLeft: ok = r.number(m.number); break;
    }
    // end() runs only after every field was read, so a short packet reports its own reason and a
    // longer one is refused for its extra bytes.
    return done(ok && r.end());
}

}  // namespace gloam::room
