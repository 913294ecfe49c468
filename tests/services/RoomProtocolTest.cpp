#include "platform/services/RoomProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace gloam::room {
namespace {

std::vector<uint8_t> bytesOf(const Message& m) {
    uint8_t buffer[kMaxMessageBytes];
    const size_t n = encode(m, buffer);
    return {buffer, buffer + n};
}

Message spawned() {
    Message m;
    m.type = MessageType::Spawned;
    m.view = 2001;
    m.number = 2;
    m.setName("NetPlayer");
    m.position = {1.5f, 0, -3};
    m.rotation = Quat(1, 0, 0, 0);
    m.group = 0;
    return m;
}

TEST(RoomProtocol, EveryMessageReadsBackAsItWasWritten) {
    Message joined;
    joined.type = MessageType::RoomJoined;
    joined.setName("test");
    joined.number = 3;
    joined.flag = true;
    joined.count = 2;
    for (const Message& m : {spawned(), joined}) {
        const std::vector<uint8_t> bytes = bytesOf(m);
        ASSERT_FALSE(bytes.empty());
        Message back;
        const char* why = nullptr;
        ASSERT_TRUE(decode(bytes, back, why)) << why;
        EXPECT_EQ(back.type, m.type);
        EXPECT_EQ(back.nameView(), m.nameView());
        EXPECT_EQ(back.number, m.number);
        EXPECT_EQ(back.view, m.view);
        EXPECT_EQ(back.flag, m.flag);
        EXPECT_EQ(back.count, m.count);
        EXPECT_EQ(back.position, m.position);
    }
}

TEST(RoomProtocol, MalformedPacketsAreRefused) {
    const std::vector<uint8_t> good = bytesOf(spawned());
    ASSERT_FALSE(good.empty());
    // Offsets into a Spawned message: header 0..3, view 4..7, number 8, name length 9, name.
    constexpr size_t kActor = 8, kNameLength = 9, kName = 10, kPose = kName + 9;
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    auto withFloat = [&](size_t at, float f) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &f, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    const Case cases[] = {
        {"empty", {}},
        {"header only", {good.begin(), good.begin() + 4}},
        {"truncated", {good.begin(), good.end() - 1}},
        {"trailing byte", trailing},
        {"longer than the limit", std::vector<uint8_t>(kMaxMessageBytes + 1, 'G')},
        {"wrong magic", with(0, 'X')},
        {"other version", with(2, kVersion + 1)},
        {"unknown type", with(3, 200)},
        {"type zero", with(3, 0)},
        {"player zero", with(kActor, 0)},
        {"player beyond the room", with(kActor, kMaxPlayers + 1)},
        {"empty name", with(kNameLength, 0)},
        {"name longer than 32", with(kNameLength, 33)},
        {"name running past the end", {good.begin(), good.begin() + kName + 3}},
        {"name with a slash", with(kName, '/')},
        {"name with a NUL", with(kName + 2, 0)},
        {"position NaN", withFloat(kPose, std::numeric_limits<float>::quiet_NaN())},
        {"position infinite", withFloat(kPose + 4, std::numeric_limits<float>::infinity())},
        {"position far out", withFloat(kPose + 8, 1e9f)},
        {"rotation not unit", withFloat(kPose + 24, 3.0f)},
    };
    for (const Case& c : cases) {
        Message m;
        const char* why = nullptr;
        EXPECT_FALSE(decode(c.bytes, m, why)) << c.name;
        EXPECT_NE(why, nullptr) << c.name;
    }
}

TEST(RoomProtocol, MessagesThatDoNotFitAreNotWritten) {
    Message m = spawned();
    m.number = 0;
    uint8_t buffer[kMaxMessageBytes];
    EXPECT_EQ(encode(m, buffer), 0u) << "no player 0";
    EXPECT_FALSE(m.setName("a name that is far too long for the room protocol"));
    EXPECT_FALSE(m.setName("bad name"));
    EXPECT_FALSE(m.setName(""));
}

}  // namespace
}  // namespace gloam::room
