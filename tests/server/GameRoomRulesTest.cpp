// The game's room-property rules inside a real room core: what the master client, another member and
// the room's creator may write, and the one-point score writes.
#include "network/contract/MatchEventCodec.h"
#include "rules/GameRoomRules.h"
#include "server/core/CoreHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace zt::server {
namespace {

using namespace net;

// Blue comes first and red second, both as ints: the tests compare whole arrays, so `score(0, 1)`
// is one point for red.
Value score(int32_t blue, int32_t red) {
    return Value(ValueArray{Value(blue), Value(red)});
}

class GameRoomRulesTest : public testing::Test {
  protected:
    GameRoomRulesTest() : room(config()) {
        room.room({1, 2}, ValueTable{{"sceneIndex", Value(1)}});
        // The master starts the match: clock and zero score in one write.
        write(1, ValueTable{{"startTime", Value(12.5)}, {"score", score(0, 0)}});
    }
    static RoomCoreConfig config() {
        RoomCoreConfig c;
        EXPECT_TRUE(applyGameRoomSettings(c));  // as the server does
        return c;
    }
    void event(PeerId peer, uint8_t code, Value content) {
        room.send(peer,
                  RaiseEventRequest{code, std::move(content), Receivers::all, EventCaching::doNotCache});
    }
    /// Member 2 announces two deaths of its player, which earns it a point for each team: one by its
    /// own hand (Red's), one by the master's bot (Blue's).
    void grantMemberTwoAPointForEachTeam() {
        namespace ev = matchevents;
        event(1, ev::spawnCode, ev::encode(ev::Spawn{1000, {0, 0, 0}, 0, 1001, 100, "Bot"}));
        event(2, ev::spawnCode, ev::encode(ev::Spawn{2, {0, 0, 0}, 1, 2001, 100, "Two"}));
        event(2, ev::killerInfoCode, ev::encode(ev::KillerInfo{2, 2}));
        room.send(2, RpcRequest{2001, "bornReceived", {Value(Vec3{0, 0, 0})}, RpcTarget::others});
        event(2, ev::killerInfoCode, ev::encode(ev::KillerInfo{1000, 2}));
        room.inbox[1].clear();
        room.inbox[2].clear();
    }
    /// Whether the write went through, as its sender learns it.
    bool write(PeerId peer, ValueTable changes, ValueTable expected = {}) {
        room.send(peer, SetRoomPropertiesRequest{std::move(changes), std::move(expected)});
        const bool refused = !room.takeOf<OperationFailedMessage>(peer).empty();
        room.inbox[1].clear();
        room.inbox[2].clear();
        return !refused;
    }
    /// The room's property as a joiner finds it.
    Value held(const std::string& key) {
        room.connect(99);
        room.send(99, JoinRoomRequest{room.core.rooms()[0].name});
        auto joined = room.takeOf<JoinedMessage>(99);
        room.send(99, LeaveRoomRequest{});
        room.core.peerDisconnected(99, room.now);
        room.flush();
        room.inbox[1].clear();
        room.inbox[2].clear();
        const Value* v = joined.empty() ? nullptr : joined[0].properties.find(key);
        return v ? *v : Value();
    }

    // Declared before the room, so the capture is already running while the room is built and
    // outlives it.
    zt::test::LogCapture logs;
    net::test::CoreHarness room;
};

TEST_F(GameRoomRulesTest, TheMasterOwnsTheMapAndTheClock) {
    // Also shows that the constructor's opening write was accepted, as its result is not looked at
    // there.
    EXPECT_EQ(held("startTime"), Value(12.5));
    EXPECT_FALSE(write(2, ValueTable{{"startTime", Value(0.0)}})) << "another member moves the clock";
    EXPECT_FALSE(write(2, ValueTable{{"sceneIndex", Value(2)}}));
    EXPECT_FALSE(write(1, ValueTable{{"startTime", Value(3)}})) << "an int where the clock is a double";
    EXPECT_FALSE(write(1, ValueTable{{"motd", Value("hi")}})) << "a key the game never writes";
    EXPECT_FALSE(write(2, ValueTable{{"botSkill", Value("hard")}}));
    EXPECT_TRUE(write(1, ValueTable{{"botSkill", Value("hard")}}));
    EXPECT_TRUE(write(1, ValueTable{{"startTime", Value(20.0)}}));
    EXPECT_EQ(held("startTime"), Value(20.0));
    EXPECT_TRUE(logs.warned("rule-breaking message from peer 2"));
}

TEST_F(GameRoomRulesTest, AScoreWriteRaisesOneTeamByOneFromTheScoreItExpects) {
    struct Case {
        const char* what;
        Value next;
        ValueTable expected;
        bool allowed;
    } cases[] = {
        {"no expected value", score(1, 0), {}, false},
        {"seventy at once", score(70, 0), ValueTable{{"score", score(0, 0)}}, false},
        {"two points", score(1, 1), ValueTable{{"score", score(0, 0)}}, false},
        {"a point taken away", score(-1, 1), ValueTable{{"score", score(0, 0)}}, false},
        {"three teams", Value(ValueArray{Value(1), Value(0), Value(0)}), ValueTable{{"score", score(0, 0)}},
         false},
        {"not ints", Value(ValueArray{Value(1.0f), Value(0)}), ValueTable{{"score", score(0, 0)}}, false},
        {"removed", Value(), ValueTable{{"score", score(0, 0)}}, false},
        {"zeros again from a member", score(0, 0), {}, false},
        {"one point", score(0, 1), ValueTable{{"score", score(0, 0)}}, true},
        {"a stale expectation", score(1, 1), ValueTable{{"score", score(0, 0)}}, false},
        {"the next point", score(1, 1), ValueTable{{"score", score(0, 1)}}, true},
        {"a point no kill paid for", score(1, 2), ValueTable{{"score", score(1, 1)}}, false},
    };
    grantMemberTwoAPointForEachTeam();
    for (const Case& c : cases) {
        EXPECT_EQ(write(2, ValueTable{{"score", c.next}}, c.expected), c.allowed) << c.what;
    }
    EXPECT_EQ(held("score"), score(1, 1));
    EXPECT_FALSE(write(1, ValueTable{{"score", score(0, 0)}})) << "no reset once a team has scored";
}

TEST_F(GameRoomRulesTest, TheCreatorSetsTheMapAtCreationAndNoStrangeKeys) {
    room.connect(5);
    // One strange key refuses the whole creation, though the map beside it is valid; the retry
    // differs only in lacking "x".
    room.send(5, CreateRoomRequest{"", 8, true, true, ValueTable{{"sceneIndex", Value(2)}, {"x", Value(1)}}});
    EXPECT_EQ(room.takeOf<OperationFailedMessage>(5).size(), 1u);
    room.send(5, CreateRoomRequest{"", 8, true, true, ValueTable{{"sceneIndex", Value(2)}}});
    EXPECT_EQ(room.takeOf<JoinedMessage>(5).size(), 1u);
}

TEST_F(GameRoomRulesTest, ActorNumbersNeverReachTheBotsIds) {
    // Members come and go all match long; the bots' ids count down from 1000, past those of the
    // fighters a room can hold at once.
    constexpr int32_t lowestBotId = 1000 - 2 * 5 - 8;
    const std::string name = room.core.rooms()[0].name;
    int32_t highest = 0;
    for (int i = 0; i < 1000; ++i) {
        room.connect(99);
        room.send(99, JoinRoomRequest{name});
        const auto joined = room.takeOf<JoinedMessage>(99);
        room.core.peerDisconnected(99, room.now);
        room.flush();
        if (joined.empty()) break;
        highest = joined[0].localActor;
    }
    EXPECT_EQ(highest, highestActorNumber);
    EXPECT_LT(highestActorNumber, lowestBotId);
    // Its numbers used up, the room takes nobody new, and a random join does not pick it.
    room.connect(98);
    room.send(98, JoinRoomRequest{name});
    const auto refused = room.takeOf<OperationFailedMessage>(98);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].reason, "the room is full");
    room.send(98, JoinRandomRoomRequest{});
    EXPECT_EQ(room.takeOf<JoinedMessage>(98).size(), 0u);
    EXPECT_EQ(room.core.rooms()[0].actors, (std::vector<int32_t>{1, 2})) << "the members there play on";
}

}  // namespace
}  // namespace zt::server
