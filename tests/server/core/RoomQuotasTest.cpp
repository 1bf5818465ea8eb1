// The room service's quotas: what one connection may send, what one member and one room may keep, and
// what happens to a member that stays over them, with honest members in the same room.
#include "server/core/CoreHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

RoomCoreConfig smallQuotas() {
    RoomCoreConfig c;
    c.quotas.messagesPerSecond = 50;
    c.quotas.messageBurst = 100;
    c.quotas.cachedEventsPerMember = 4;
    c.quotas.cachedEventsPerRoom = 6;
    c.quotas.maxRoomPropertiesBytes = 200;
    c.quotas.maxMemberPropertiesBytes = 100;
    c.quotas.maxNicknameLength = 8;
    return c;
}

RaiseEventRequest event(int32_t n, EventCaching caching = EventCaching::doNotCache) {
    return RaiseEventRequest{101, Value(n), Receivers::others, caching};
}

std::vector<int32_t> numbersOf(const std::vector<EventMessage>& events) {
    std::vector<int32_t> out;
    for (const EventMessage& e : events)
        out.push_back(*e.content.as<int32_t>());
    return out;
}

class RoomQuotasTest : public testing::Test {
  protected:
    zt::test::LogCapture logs;
    test::CoreHarness room{smallQuotas()};
};

TEST_F(RoomQuotasTest, AFlooderIsHeldToItsRateAndKickedWhileTheHonestGoOn) {
    room.room({1, 2, 3});
    // Peer 3 floods 400 events a second; peer 2 sends ten a second, numbered. Peer 1 listens.
    std::vector<int32_t> sent;
    int flooded = 0;
    for (int tick = 0; tick < 2000 && !room.closed.contains(3); ++tick) {
        room.now += 2.5;
        room.send(3, event(-1));
        ++flooded;
        if (tick % 40 == 0) {
            sent.push_back(tick);
            room.send(2, event(tick));
        }
    }
    ASSERT_TRUE(room.closed.contains(3)) << "still over after three seconds";
    EXPECT_EQ(room.disconnectCause(3), DisconnectCause::overLimit);
    std::vector<int32_t> fromHonest, fromFlooder;
    for (const EventMessage& e : room.takeOf<EventMessage>(1))
        (e.sender == 2 ? fromHonest : fromFlooder).push_back(*e.content.as<int32_t>());
    EXPECT_EQ(fromHonest, sent) << "every honest event, in order";
    // A burst of 100, then 50 a second for the 3 s until the kick.
    EXPECT_LT(fromFlooder.size(), 100u + 50u * 4);
    EXPECT_GT(static_cast<int>(fromFlooder.size()), 100);
    EXPECT_LT(fromFlooder.size(), static_cast<std::size_t>(flooded));
    ASSERT_EQ(room.core.rooms().size(), 1u);
    EXPECT_EQ(room.core.rooms()[0].actors, (std::vector<int32_t>{1, 2}));
    // One log line a second for the refusals, not one per refusal.
    int lines = 0;
    for (const std::string& w : logs.warnings)
        lines += w.find("over-rate message from peer 3") != std::string::npos;
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 5);
}

TEST_F(RoomQuotasTest, OversizeAndMalformedMessagesAreDroppedAndCountTowardAKick) {
    room.room({1, 2});
    Bytes huge = encodeRequest(
        RaiseEventRequest{1, Value(std::string(20000, 'x')), Receivers::others, EventCaching::doNotCache});
    room.sendBytes(2, huge);
    room.sendBytes(2, Bytes{0x93, 0x0b, 0xff});
    EXPECT_TRUE(room.takeOf<EventMessage>(1).empty());
    EXPECT_TRUE(logs.warned("oversize message from peer 2"));
    EXPECT_TRUE(logs.warned("malformed message from peer 2"));
    // Garbage, ten a second, for four seconds: a member that stays over goes.
    for (int i = 0; i < 40 && !room.closed.contains(2); ++i) {
        room.now += 100;
        room.sendBytes(2, Bytes{0xc1});
    }
    EXPECT_EQ(room.disconnectCause(2), DisconnectCause::overLimit);
    // After a pause of more than a second, the count starts again.
    room.connect(4);
    room.sendBytes(4, Bytes{0xc1});
    room.now += 2500;
    room.sendBytes(4, Bytes{0xc1});
    room.now += 2500;
    room.sendBytes(4, Bytes{0xc1});
    EXPECT_FALSE(room.closed.contains(4));
}

TEST_F(RoomQuotasTest, TheCacheIsBoundedPerMemberAndPerRoom) {
    room.room({1, 2});
    for (int i = 0; i < 6; ++i)
        room.send(2, event(i, EventCaching::addToRoomCache));
    EXPECT_EQ(numbersOf(room.takeOf<EventMessage>(1)), (std::vector<int32_t>{0, 1, 2, 3}))
        << "four per member";
    for (int i = 10; i < 14; ++i)
        room.send(1, event(i, EventCaching::addToRoomCache));
    EXPECT_EQ(numbersOf(room.takeOf<EventMessage>(2)), (std::vector<int32_t>{10, 11})) << "six in the room";
    EXPECT_EQ(room.core.rooms()[0].cachedEvents, 6u);
    EXPECT_TRUE(logs.warned("cache-full message from peer 2"));
    // Withdrawing makes room again; uncached events pass whatever the cache holds.
    room.send(2, RaiseEventRequest{0, Value(), Receivers::others, EventCaching::removeFromRoomCache});
    room.send(1, event(20, EventCaching::addToRoomCache));
    room.send(2, event(21));
    EXPECT_EQ(numbersOf(room.takeOf<EventMessage>(2)), (std::vector<int32_t>{20}));
    EXPECT_EQ(numbersOf(room.takeOf<EventMessage>(1)), (std::vector<int32_t>{21}));
}

TEST_F(RoomQuotasTest, TheCacheIsBoundedInBytesPerMemberAndPerRoom) {
    RoomCoreConfig config;
    config.quotas.cachedBytesPerMember = 300;
    config.quotas.cachedBytesPerRoom = 500;
    test::CoreHarness bytes{config};
    bytes.room({1, 2, 3});
    // Each event is about 110 bytes as sent: two fit a member's 300, four the room's 500.
    const auto cached = [&](PeerId from, int32_t n) {
        bytes.send(from, RaiseEventRequest{101, Value(ValueArray{Value(n), Value(std::string(100, 'x'))}),
                                           Receivers::others, EventCaching::addToRoomCache});
    };
    for (int32_t n = 0; n < 3; ++n)
        cached(2, n);
    EXPECT_EQ(bytes.takeOf<EventMessage>(1).size(), 2u) << "the member's share";
    EXPECT_TRUE(logs.warned("over 300 bytes"));
    cached(1, 10);
    cached(1, 11);
    cached(3, 20);
    EXPECT_EQ(bytes.takeOf<EventMessage>(2).size(), 2u);
    EXPECT_TRUE(bytes.takeOf<EventMessage>(1).empty()) << "the room's cache is full";
    EXPECT_TRUE(logs.warned("over its 500 bytes"));
    const std::size_t full = bytes.core.rooms()[0].cachedBytes;
    EXPECT_GT(full, 400u);
    EXPECT_LE(full, 500u);

    // A joiner is sent exactly what was cached; a member's bytes leave with it and make room again.
    bytes.connect(4);
    bytes.send(4, JoinRandomRoomRequest{});
    EXPECT_EQ(bytes.takeOf<EventMessage>(4).size(), 4u);
    bytes.send(2, LeaveRoomRequest{});
    EXPECT_EQ(bytes.core.rooms()[0].cachedBytes, full / 2);
    cached(3, 21);
    EXPECT_EQ(bytes.takeOf<EventMessage>(1).size(), 1u);
    bytes.send(1, RaiseEventRequest{0, Value(), Receivers::others, EventCaching::removeFromRoomCache});
    EXPECT_EQ(bytes.core.rooms()[0].cachedBytes, 0u) << "the master withdrew everything";
}

TEST_F(RoomQuotasTest, AMemberThatJoinsAgainAndAgainPaysForEachReplayAndIsKicked) {
    RoomCoreConfig config;
    config.quotas.bytesPerSecond = 64 * 1024;
    config.quotas.byteBurst = 256 * 1024;
    config.quotas.cachedBytesPerMember = 64 * 1024;
    test::CoreHarness cycle{config};
    cycle.room({1, 2});
    // The master fills the room's cache with four events of 15 kB: 60 kB for every join.
    for (int32_t n = 0; n < 4; ++n)
        cycle.send(1, RaiseEventRequest{101, Value(std::string(15 * 1024, 'x')), Receivers::others,
                                        EventCaching::addToRoomCache});
    ASSERT_GT(cycle.core.rooms()[0].cachedBytes, 60u * 1024);
    cycle.inbox[2].clear();

    // Peer 3 joins and leaves twenty times a second, a request of a few bytes each; peer 2 keeps
    // sending numbered events.
    cycle.connect(3);
    std::vector<int32_t> sent;
    int joins = 0;
    DisconnectCause cause = DisconnectCause::none;
    for (int tick = 0; tick < 200 && !cycle.closed.contains(3); ++tick) {
        cycle.now += 25;
        if (tick % 2 == 0) {
            cycle.send(3, JoinRoomRequest{cycle.core.rooms()[0].name, {}});
        } else {
            cycle.send(3, LeaveRoomRequest{});
        }
        for (const ServerMessage& m : std::exchange(cycle.inbox[3], {})) {
            joins += std::holds_alternative<JoinedMessage>(m);
            if (auto* bye = std::get_if<DisconnectMessage>(&m)) cause = bye->cause;
        }
        if (tick % 10 == 0) {
            sent.push_back(tick);
            cycle.send(2, event(tick));
        }
    }
    ASSERT_TRUE(cycle.closed.contains(3)) << "still joining after five seconds";
    EXPECT_EQ(cause, DisconnectCause::overLimit);
    // The burst pays for four replays, then one a second until the kick, three seconds on.
    EXPECT_GE(joins, 4);
    EXPECT_LE(joins, 9);
    std::vector<int32_t> heard;
    for (const EventMessage& e : cycle.takeOf<EventMessage>(1))
        if (e.sender == 2) heard.push_back(*e.content.as<int32_t>());
    EXPECT_EQ(heard, sent) << "the honest member's events, every one in order";
    EXPECT_EQ(cycle.core.rooms()[0].actors, (std::vector<int32_t>{1, 2}));
}

TEST_F(RoomQuotasTest, PropertiesAreBoundedInSize) {
    room.room({1, 2});
    room.send(1, SetRoomPropertiesRequest{ValueTable{{"a", Value(std::string(150, 'x'))}}, {}});
    EXPECT_EQ(room.takeOf<RoomPropertiesChangedMessage>(2).size(), 1u);
    room.send(1, SetRoomPropertiesRequest{ValueTable{{"b", Value(std::string(100, 'x'))}}, {}});
    EXPECT_TRUE(room.takeOf<RoomPropertiesChangedMessage>(2).empty());
    auto failed = room.takeOf<OperationFailedMessage>(1);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].reason.find("too large"), std::string::npos);
    // Replacing a value by a smaller one fits.
    room.send(1,
              SetRoomPropertiesRequest{ValueTable{{"a", Value(1)}, {"b", Value(std::string(100, 'x'))}}, {}});
    EXPECT_EQ(room.takeOf<RoomPropertiesChangedMessage>(2).size(), 1u);

    room.send(2, SetMemberPropertiesRequest{ValueTable{{"m", Value(std::string(120, 'x'))}}});
    EXPECT_TRUE(room.takeOf<MemberChangedMessage>(1).empty());
    room.connect(3);
    room.send(3, CreateRoomRequest{"big", 8, true, true, ValueTable{{"a", Value(std::string(300, 'x'))}}});
    EXPECT_EQ(room.takeOf<OperationFailedMessage>(3).size(), 1u);
}

TEST_F(RoomQuotasTest, NicknamesLoseControlCharactersAndAreCutToLength) {
    struct Case {
        std::string given;
        std::string shown;
    } cases[] = {
        {"Ann", "Ann"},
        {"A\nn\tn\x1b[31m", "Ann[31m"},
        {"VeryLongNickname", "VeryLong"},
        {"Zo\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab",
         "Zo\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab\xc3\xab"},
        {"\xff\xfe"
         "Bo\xc2\x85"
         "b\xe2\x80",
         "Bob"},
        {"\xc0\xaf"
         "x",
         "x"},
    };
    PeerId peer = 10;
    for (const Case& c : cases) {
        room.connect(++peer, c.given);
        room.send(peer, CreateRoomRequest{"", 8, true, true, {}});
        auto joined = room.takeOf<JoinedMessage>(peer);
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_EQ(joined[0].members[0].nickname, c.shown) << c.given;
    }
    room.send(peer, SetNicknameRequest{"\x07Ringing bell"});
    auto changed = room.takeOf<MemberChangedMessage>(peer);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].nickname, std::optional<std::string>("Ringing "));
}

TEST_F(RoomQuotasTest, SilentConnectionsEndAfterTheirTimeouts) {
    room.room({1, 2});
    room.core.peerConnected(7, room.now);  // never says hello
    room.now += 4000;
    room.core.tick(room.now);
    room.flush();
    EXPECT_FALSE(room.closed.contains(7));
    room.now += 2000;
    room.core.tick(room.now);
    room.flush();
    EXPECT_TRUE(room.closed.contains(7));
    EXPECT_EQ(room.disconnectCause(7), DisconnectCause::idleTimeout);

    // Member 1 pings; member 2 falls silent and leaves the room after 30 s.
    for (int i = 0; i < 16; ++i) {
        room.now += 2000;
        room.send(1, PingRequest{room.now});
        room.core.tick(room.now);
        room.flush();
    }
    EXPECT_TRUE(room.closed.contains(2));
    EXPECT_FALSE(room.closed.contains(1));
    auto left = room.takeOf<MemberLeftMessage>(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].actor, 2);
    EXPECT_EQ(room.core.peerCount(), 1u);
}

}  // namespace
}  // namespace zt::net
