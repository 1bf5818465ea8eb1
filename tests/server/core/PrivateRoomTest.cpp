// Private rooms in one room core: made with a code, never filled by random joins, joined by the code as
// a player types it, the host's removal of a member, and wrong codes answered slowly and counted per
// address, so a code is not found by guessing.
#include "CoreHarness.h"
#include "platform/wire/RoomCode.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

using test::CoreHarness;

RoomCoreConfig quickConfig() {
    RoomCoreConfig config;
    config.quotas.wrongCodesPerMinute = 3;
    config.quotas.wrongCodeDelayMs = 500;
    config.quotas.privateRoomsPerMinute = 2;
    return config;
}

struct Harness : CoreHarness {
    Harness() : CoreHarness(quickConfig()) {}
    void connectFrom(PeerId peer, std::string_view address) {
        core.peerConnected(peer, now, Carrier::datagram, address);
        send(peer, HelloRequest{kProtocolVersion, "zintar", "1", "p" + std::to_string(peer)});
        inbox[peer].clear();
    }
    /// Makes a private room for `peer` and returns its code.
    std::string makePrivate(PeerId peer) {
        send(peer, CreatePrivateRoomRequest{8, {}});
        auto codes = takeOf<RoomCodeMessage>(peer);
        EXPECT_EQ(codes.size(), 1u);
        return codes.empty() ? std::string() : codes[0].code;
    }
    void advance(double ms) {
        now += ms;
        core.tick(now);
        flush();
    }
    std::vector<std::string> failures(PeerId peer) {
        std::vector<std::string> out;
        for (const auto& f : takeOf<OperationFailedMessage>(peer))
            out.push_back(f.reason);
        return out;
    }
};

TEST(RoomCode, NormalisesWhatPlayersTypeAndRefusesWhatCannotBeACode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABC234", "ABC234"},
        {"abc234", "ABC234"},
        {" ab-c2 34 ", "ABC234"},
        {"AB-C2-34", "ABC234"},
        {"ABC23", ""},
        {"ABC2345", ""},
        {"ABC0O1", ""},
        {"ABCDEI", ""},
        {"abcdel", "ABCDEL"},
        {"", ""},
        {"ABC\xc3\xa9", ""},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(room_code::normalise(typed).value_or(""), want) << '"' << typed << '"';
    for (char c : room_code::kAlphabet)
        EXPECT_TRUE(std::string("01OIl").find(c) == std::string::npos) << c;
    // Every code the bits can spell is one the service takes.
    EXPECT_TRUE(room_code::isCode(room_code::fromBits(0)));
    EXPECT_TRUE(room_code::isCode(room_code::fromBits(0xffffffffu)));
    EXPECT_TRUE(room_code::isCode(room_code::generate()));
}

TEST(PrivateRoom, FriendsJoinByCodeWhileRandomJoinsNeverLandInIt) {
    Harness h;
    h.connectFrom(1, "127.0.1.1:5000");
    const std::string code = h.makePrivate(1);
    ASSERT_TRUE(room_code::isCode(code)) << code;
    const auto rooms = h.core.rooms();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_NE(rooms[0].name, code) << "the code is not the room's name";
    EXPECT_FALSE(rooms[0].visible);

    h.connectFrom(2, "127.0.1.2:5000");
    h.send(2, JoinRandomRoomRequest{});
    EXPECT_EQ(h.failures(2), std::vector<std::string>{"no open room with space"});
    h.send(2, JoinOrCreateRoomRequest{});
    EXPECT_EQ(h.core.rooms().size(), 2u) << "Play makes a room of its own beside the private one";

    h.connectFrom(3, "127.0.1.3:5000");
    std::string typed = code;
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    h.send(3, JoinByCodeRequest{typed.substr(0, 3) + "-" + typed.substr(3), {}});
    auto joinedCode = h.takeOf<RoomCodeMessage>(3);
    ASSERT_EQ(joinedCode.size(), 1u);
    EXPECT_EQ(joinedCode[0].code, code);
    EXPECT_EQ(joinedCode[0].hostActor, 1);
    EXPECT_EQ(h.core.rooms()[0].actors, (std::vector<int32_t>{1, 2}));
}

TEST(PrivateRoom, FullAndEndedRoomsSayWhy) {
    Harness h;
    h.connectFrom(1, "127.0.1.1:1");
    h.send(1, CreatePrivateRoomRequest{2, {}});
    const std::string code = h.takeOf<RoomCodeMessage>(1).at(0).code;
    h.connectFrom(2, "127.0.1.2:1");
    h.send(2, JoinByCodeRequest{code, {}});
    h.connectFrom(3, "127.0.1.3:1");
    h.send(3, JoinByCodeRequest{code, {}});
    EXPECT_EQ(h.failures(3), std::vector<std::string>{"the room is full"});
    h.send(1, SetRoomFlagsRequest{false, std::nullopt});  // the master closes the room as its match ends
    h.send(2, LeaveRoomRequest{});
    h.send(3, JoinByCodeRequest{code, {}});
    EXPECT_EQ(h.failures(3), std::vector<std::string>{"the room's match has ended"});
}

TEST(PrivateRoom, TheHostRemovesAMemberWithItsOwnCause) {
    Harness h;
    h.connectFrom(1, "a:1");
    const std::string code = h.makePrivate(1);
    h.connectFrom(2, "b:1");
    h.send(2, JoinByCodeRequest{code, {}});
    h.connectFrom(3, "c:1");
    h.send(3, JoinByCodeRequest{code, {}});
    h.inbox.clear();
    h.send(2, RemoveMemberRequest{3});  // not the master: refused
    EXPECT_EQ(h.disconnectCause(3), DisconnectCause::none);
    h.send(1, RemoveMemberRequest{3});
    EXPECT_EQ(h.disconnectCause(3), DisconnectCause::removedByHost);
    EXPECT_TRUE(h.closed.contains(3));
    EXPECT_EQ(h.core.rooms()[0].actors, (std::vector<int32_t>{1, 2}));
}

TEST(PrivateRoom, WrongCodesAreAnsweredSlowlyAndCountedPerAddress) {
    Harness h;
    h.connectFrom(1, "127.0.1.1:1");
    const std::string code = h.makePrivate(1);
    // Two connections from one address share its allowance of three wrong codes a minute.
    h.connectFrom(2, "127.0.9.9:1000");
    h.connectFrom(3, "127.0.9.9:1001");
    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    h.send(2, JoinByCodeRequest{wrong, {}});
    EXPECT_TRUE(h.failures(2).empty()) << "the answer waits";
    h.send(2, JoinByCodeRequest{wrong, {}});  // one guess at a time: dropped while the first waits
    h.advance(499);
    EXPECT_TRUE(h.failures(2).empty());
    h.advance(1);
    EXPECT_EQ(h.failures(2), std::vector<std::string>{"no room has that code"});
    h.send(2, JoinByCodeRequest{"not a code", {}});
    h.send(3, JoinByCodeRequest{wrong, {}});
    h.advance(500);
    EXPECT_EQ(h.failures(2).size(), 1u);
    EXPECT_EQ(h.failures(3).size(), 1u);
    // The address has used its three: even the right code is turned away without a look, slowly.
    h.send(3, JoinByCodeRequest{code, {}});
    h.advance(500);
    EXPECT_EQ(h.failures(3),
              std::vector<std::string>{"too many wrong codes from this address; try again in a minute"});
    // Another address is not held back, and the room went on untouched.
    h.connectFrom(4, "127.0.1.4:1");
    h.send(4, JoinByCodeRequest{code, {}});
    EXPECT_EQ(h.takeOf<JoinedMessage>(4).size(), 1u);
    // A minute later the address may try again.
    for (int i = 0; i < 6; ++i) {
        h.send(1, PingRequest{});
        h.send(3, PingRequest{});
        h.advance(10000);
    }
    h.send(3, JoinByCodeRequest{code, {}});
    EXPECT_EQ(h.takeOf<JoinedMessage>(3).size(), 1u);
}

TEST(PrivateRoom, AMemberMakesAFewRoomsAMinuteAndCodesStayUniqueHere) {
    Harness h;
    h.connectFrom(1, "a:1");
    std::set<std::string> codes;
    for (int i = 0; i < 2; ++i) {
        codes.insert(h.makePrivate(1));
        h.send(1, LeaveRoomRequest{});
    }
    h.send(1, CreatePrivateRoomRequest{8, {}});
    EXPECT_EQ(h.failures(1), std::vector<std::string>{"too many private rooms made; try again in a minute"});
    EXPECT_EQ(codes.size(), 2u);

    // A code drawn twice is drawn again: the second room gets another.
    RoomCoreConfig config = quickConfig();
    int draws = 0;
    config.newRoomCode = [&draws] { return ++draws <= 2 ? std::string("ABCDEF") : std::string("GHJKLM"); };
    CoreHarness fixed(config);
    fixed.connect(1);
    fixed.connect(2);
    fixed.send(1, CreatePrivateRoomRequest{8, {}});
    fixed.send(2, CreatePrivateRoomRequest{8, {}});
    EXPECT_EQ(fixed.takeOf<RoomCodeMessage>(1).at(0).code, "ABCDEF");
    EXPECT_EQ(fixed.takeOf<RoomCodeMessage>(2).at(0).code, "GHJKLM");
}

}  // namespace
}  // namespace zt::net
