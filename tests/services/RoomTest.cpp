#include "ServicesTestSupport.h"

#include "platform/services/EnetRoomService.h"
#include "platform/services/NetworkObject.h"
#include "platform/services/RoomProtocol.h"
#include "services/RoomManager.h"

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <limits>
#include <set>

namespace gloam::test {
namespace {

constexpr const char* kRoomScene = R"(
objects:
  - name: Room
    components:
      - RoomManager: {player: NetPlayer, spawnPoint: Room/Spawn}
    children:
      - {name: Spawn, position: [1, 0, 2]}
)";

EnetRoomService& roomOf(Runtime& r) { return static_cast<EnetRoomService&>(r.services().room()); }

std::vector<NetworkObject*> players(Runtime& r) { return r.scene()->findAll<NetworkObject>(); }

// Steps until the condition holds, at most `frames` frames and 10 s of wall time.
bool stepUntil(const std::function<bool()>& done, const std::function<void()>& step, int frames = 600) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < frames && !done(); ++i) {
        if (std::chrono::steady_clock::now() > limit) return false;
        step();
    }
    return done();
}

class RoomTest : public ServicesTest {
protected:
    // The first run time becomes the master on a free loopback port.
    void openMaster() {
        loadText(runtime, kRoomScene);
        runtime.step(kFrame);
        ASSERT_TRUE(roomOf(runtime).isMaster());
        ASSERT_GT(roomOf(runtime).boundPort(), 0);
    }
};

TEST_F(RoomTest, TwoRunTimesJoinOneRoomOnLoopbackAndEachSeesBothPlayers) {
    openMaster();
    Runtime second;
    second.services().settings().room.port = roomOf(runtime).boundPort();
    loadText(second, kRoomScene);

    auto bothSeeTwo = [&] { return players(runtime).size() == 2 && players(second).size() == 2; };
    ASSERT_TRUE(stepUntil(bothSeeTwo, [&] {
        runtime.step(kFrame);
        second.step(kFrame);
    }));
    EXPECT_FALSE(roomOf(second).isMaster()) << "the port was taken, so the second joined";
    EXPECT_EQ(roomOf(second).state(), RoomState::InRoom);

    for (Runtime* r : {&runtime, &second}) {
        SCOPED_TRACE(r == &runtime ? "master" : "second");
        EXPECT_EQ(r->services().room().playerCount(), 2);
        std::set<int> owners;
        int mine = 0;
        for (NetworkObject* v : players(*r)) {
            owners.insert(v->owner());
            mine += v->isLocal() ? 1 : 0;
            EXPECT_EQ(v->templateName(), "NetPlayer");
            const Vec3 p = v->transform().position();
            EXPECT_NEAR(glm::distance(p, Vec3(1, 0, 2)), 0.0f, 1e-4f) << "at the spawn point";
        }
        EXPECT_EQ(owners, (std::set<int>{1, 2}));
        EXPECT_EQ(mine, 1) << "each spawned its own player";
    }
    EXPECT_EQ(logged("Connecting..."), 2);
    EXPECT_EQ(logged("Connected to master"), 2);
    EXPECT_EQ(logged("We are connected in a room"), 2);

    // When the second's scene ends it leaves the room, and its player goes from the master's.
    second.scenes().loadEmpty("Elsewhere");
    ASSERT_TRUE(stepUntil([&] { return players(runtime).size() == 1; }, [&] {
        runtime.step(kFrame);
        second.step(kFrame);
    }));
    EXPECT_TRUE(players(runtime).front()->isLocal());
    EXPECT_EQ(runtime.services().room().playerCount(), 1);
}

// A client of the room written by hand: raw ENet on loopback.
class RawClient {
public:
    explicit RawClient(int port, uint32_t connectData = room::kConnectData) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        local.port = 0;
        m_host = enet_host_create(&local, 1, 1, 0, 0);
        ENetAddress master{};
        enet_address_set_host_ip(&master, "127.0.0.1");
        master.port = static_cast<enet_uint16>(port);
        m_peer = m_host ? enet_host_connect(m_host, &master, 1, connectData) : nullptr;
    }
    ~RawClient() {
        if (m_host) enet_host_destroy(m_host);
    }
    bool ok() const { return m_peer != nullptr; }
    void sendBytes(std::span<const uint8_t> bytes) {
        enet_peer_send(m_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    void send(const room::Message& m) {
        uint8_t buffer[room::kMaxMessageBytes];
        const size_t n = room::encode(m, buffer);
        ASSERT_GT(n, 0u);
        sendBytes({buffer, n});
    }
    void pump() {
        ENetEvent e;
        while (enet_host_service(m_host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                room::Message m;
                const char* why = nullptr;
                if (room::decode({e.packet->data, e.packet->dataLength}, m, why)) received.push_back(m);
                enet_packet_destroy(e.packet);
            }
        }
    }
    bool got(room::MessageType type) const {
        return std::any_of(received.begin(), received.end(), [&](const room::Message& m) { return m.type == type; });
    }

    bool connected = false;
    bool disconnected = false;
    std::vector<room::Message> received;

private:
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

room::Message message(room::MessageType type, std::string_view name = {}) {
    room::Message m;
    m.type = type;
    if (!name.empty()) m.setName(name);
    return m;
}

room::Message spawnRequest(std::string_view name, Vec3 position = {0, 0, 0}) {
    room::Message m = message(room::MessageType::Instantiate, name);
    m.position = position;
    return m;
}

TEST_F(RoomTest, APeerCanSpawnOnlyItsOwnPlayerOnceAndBadMessagesAreRefused) {
    openMaster();
    run(runtime, 1.2f);
    ASSERT_EQ(players(runtime).size(), 1u) << "the master's own player";
    EnetRoomService& master = roomOf(runtime);

    RawClient peer(master.boundPort());
    ASSERT_TRUE(peer.ok());
    auto pumpBoth = [&] {
        peer.pump();
        runtime.step(kFrame);
    };
    ASSERT_TRUE(stepUntil([&] { return peer.connected; }, pumpBoth));

    const uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef};
    peer.sendBytes(garbage);                                     // not a message
    peer.send(message(room::MessageType::JoinLobby));            // before it introduced itself
    peer.send(message(room::MessageType::Hello, "gloam"));
    peer.send(message(room::MessageType::JoinLobby));
    peer.send(message(room::MessageType::JoinOrCreateRoom, "test"));
    ASSERT_TRUE(stepUntil([&] { return peer.got(room::MessageType::RoomJoined); }, pumpBoth));
    const int refusedBefore = master.refusedMessages();
    EXPECT_EQ(refusedBefore, 2);

    peer.send(spawnRequest("Monster"));                                              // not the player object
    peer.send(spawnRequest("NetPlayer", {std::numeric_limits<float>::quiet_NaN(), 0, 0}));  // no usable position
    room::Message forged = spawnRequest("NetPlayer");
    forged.type = room::MessageType::Spawned;  // a message only the master sends, claiming player 1
    forged.number = 1;
    forged.view = 1001;
    peer.send(forged);
    peer.send(spawnRequest("NetPlayer", {2, 0, 0}));  // its own player: accepted
    peer.send(spawnRequest("NetPlayer", {3, 0, 0}));  // a second one: refused
    ASSERT_TRUE(stepUntil([&] { return master.refusedMessages() == refusedBefore + 4; }, pumpBoth));
    run(runtime, 0.2f);

    const std::vector<NetworkObject*> views = players(runtime);
    ASSERT_EQ(views.size(), 2u);
    for (NetworkObject* v : views) {
        EXPECT_EQ(v->templateName(), "NetPlayer");
        if (!v->isLocal()) {
            EXPECT_EQ(v->owner(), 2) << "owned by the peer that asked";
            EXPECT_NEAR(v->transform().position().x, 2.0f, 1e-4f);
        }
    }

    // A peer that keeps sending refused messages is dropped, and its player goes with it.
    for (int i = 0; i < 4; ++i) peer.sendBytes(garbage);
    ASSERT_TRUE(stepUntil([&] { return peer.disconnected; }, pumpBoth));
    ASSERT_TRUE(stepUntil([&] { return players(runtime).size() == 1; }, pumpBoth));
    EXPECT_TRUE(players(runtime).front()->isLocal());
}

TEST_F(RoomTest, APeerOfAnotherProtocolOrAppIsDropped) {
    openMaster();
    const int port = roomOf(runtime).boundPort();
    RawClient stranger(port, 0x12345678);
    ASSERT_TRUE(stranger.ok());
    ASSERT_TRUE(stepUntil([&] { return stranger.disconnected; }, [&] {
        stranger.pump();
        runtime.step(kFrame);
    }));

    RawClient otherApp(port);
    ASSERT_TRUE(stepUntil([&] { return otherApp.connected; }, [&] {
        otherApp.pump();
        runtime.step(kFrame);
    }));
    otherApp.send(message(room::MessageType::Hello, "another-game"));
    ASSERT_TRUE(stepUntil([&] { return otherApp.disconnected; }, [&] {
        otherApp.pump();
        runtime.step(kFrame);
    }));
    EXPECT_TRUE(otherApp.got(room::MessageType::Refused));
    EXPECT_FALSE(otherApp.got(room::MessageType::Welcome));
}

}  // namespace
}  // namespace gloam::test
