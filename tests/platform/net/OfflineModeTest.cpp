// Offline mode: one member alone in a local room, the room service in this process behind it.
#include "platform/net/NetTestSupport.h"
#include "server/hub/LocalRoom.h"

#include <gtest/gtest.h>

namespace zt::net {
namespace {

/// Does what the lobby does on a disconnection: switch to offline mode, then write its status.
class FallsBackOffline : public test::Recorder {
  public:
    explicit FallsBackOffline(NetClient& c) : client(c) {}
    // Held by reference, so the client has to outlive any notification sent to this listener.
    NetClient& client;
    void onDisconnected(DisconnectCause cause) override {
        Recorder::onDisconnected(cause);
        // Switching from inside the notification reports the new connection before this call
        // returns, so "status Online" is written first and the line below has the last word.
        client.offlineMode(true);
        lines.push_back("status Offline mode");
    }
    void onConnectedToMaster() override {
        Recorder::onConnectedToMaster();
        lines.push_back("status Online");
    }
};

class OfflineModeTest : public testing::Test {
  protected:
    zt::test::LogCapture logs;
    // A clock moved by hand: the client reads it through the lambda below, so a test changes the
    // time by assigning to it.
    double clockMs = 5000;
    // No transport at all; the rooms come from localRooms(), inside this process.
    NetClient client{nullptr, [this] { return clockMs; }, localRooms()};
    test::Recorder recorder;

    // Leaves each test inside the local room with no lines recorded. Offline mode has to come
    // first, because joining needs a connection, and the service call delivers the pending
    // notifications so that take() can discard them.
    void SetUp() override {
        client.addListener(recorder);
        client.nickname("solo");
        client.offlineMode(true);
        ASSERT_TRUE(client.joinRandomRoom());
        client.service();
        recorder.take();
    }
};

TEST(OfflineMode, ADisconnectionFallsBackToOfflineAndReportsConnectedAtOnce) {
    zt::test::LogCapture logs;
    NetClient client{nullptr, steadyTimeSource(),
                     localRooms()};  // no transport: the connection cannot be made
    FallsBackOffline lobby(client);
    client.addListener(lobby);
    // Accepted even without a transport. The failure comes as a notification from the service call
    // below.
    ASSERT_TRUE(client.connect(NetSettings{}));
    EXPECT_FALSE(client.connected());
    client.service();
    // One service call yields all four lines: the disconnection is reported, the listener switches
    // offline inside it, the connection is reported inside that switch, and then the listener
    // finishes with its own status.
    EXPECT_EQ(lobby.take(), (std::vector<std::string>{"disconnected noTransport", "connected",
                                                      "status Online", "status Offline mode"}))
        << "the status ends as Offline mode";
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.offlineMode());
    EXPECT_FALSE(client.connect(NetSettings{})) << "no connecting while offline";
}

TEST_F(OfflineModeTest, TheLocalRoomHoldsOneMasterWithActorNumberOne) {
    EXPECT_TRUE(client.inRoom());
    EXPECT_TRUE(client.isMasterClient());
    EXPECT_EQ(client.localActor(), 1);
    ASSERT_EQ(client.members().size(), 1u);
    EXPECT_EQ(client.members()[0].nickname, "solo");
    EXPECT_TRUE(client.members()[0].isLocal);
    EXPECT_FALSE(client.joinRandomRoom()) << "already in the room";

    // The room is gone at once, but the "left" notification waits for the next service call.
    client.leaveRoom();
    EXPECT_FALSE(client.inRoom());
    client.service();
    EXPECT_EQ(recorder.take(), std::vector<std::string>{"left"});
    // Joining again enters a local room at once.
    ASSERT_TRUE(client.joinRandomRoom());
    // True without a service call in between: only the notification of a local join is deferred,
    // not the join.
    EXPECT_TRUE(client.inRoom());
    EXPECT_TRUE(client.isMasterClient());
}

TEST_F(OfflineModeTest, AllAndMasterComeStraightBackOthersGoNowhereCacheRequestsDoNothing) {
    const EventCaching add = EventCaching::addToRoomCache;
    // There are no others in a local room, so this goes to nobody, and asking for it to be cached
    // does not bring it back to the sender either.
    client.raiseEvent(101, Value(1), {Receivers::others, add});
    client.raiseEvent(104, Value(ValueArray{Value(3), Value(4)}), {Receivers::all});
    client.raiseEvent(102, Value(), {Receivers::masterClient});
    client.raiseEvent(103, Value(2), {Receivers::others});
    client.raiseEvent(0, Value(ValueTable{{"id", Value(3)}}),
                      {Receivers::others, EventCaching::removeFromRoomCache});
    // A removal request is not an event: even addressed to all, it is not delivered to the sender.
    client.raiseEvent(101, Value(), {Receivers::all, EventCaching::removeFromRoomCache});
    EXPECT_TRUE(recorder.take().empty()) << "nothing is delivered from inside a send";
    client.service();
    // Of the six sends two come back, in the order they were made: 104 went to all, and 102 to the
    // master, which is this member.
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"event 104 from 1: [3, 4]", "event 102 from 1: nil"}));
}

TEST_F(OfflineModeTest, PropertyChangesShowAtOnceAndNotifyLocally) {
    client.setRoomProperties(
        ValueTable{{"startTime", Value(5.0)}, {"score", Value(ValueArray{Value(0), Value(0)})}});
    // The new value can be read before any service call, while the notification is still waiting.
    EXPECT_EQ(*client.roomProperties().find("startTime"), Value(5.0));
    // The second table is a condition: the score must be [9, 9] for the change to happen. It is
    // [0, 0], so the change is refused and reported.
    client.setRoomProperties(ValueTable{{"score", Value(ValueArray{Value(1), Value(0)})}},
                             ValueTable{{"score", Value(ValueArray{Value(9), Value(9)})}});
    client.setLocalMemberProperties(ValueTable{{"team", Value(0)}});
    client.service();
    // The text of a table need not follow the order it was written in: "score" comes before
    // "startTime" here. The d marks 5.0 as a double, apart from the integers.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   R"(room properties {"score": [0, 0], "startTime": 5d})",
                                   R"(properties refused: property "score" does not hold the expected value)",
                                   R"(member 1 solo {"team": 0})",
                               }));
    // The refused change left the score as it was, not at [1, 0].
    EXPECT_EQ(*client.roomProperties().find("score"), Value(ValueArray{Value(0), Value(0)}));
}

TEST_F(OfflineModeTest, TheClockIsLocal) {
    EXPECT_EQ(client.serverTimeMs(), 5000);
    clockMs = 6500;
    // The same clock in seconds: 6500 ms is 6.5.
    EXPECT_DOUBLE_EQ(client.serverTime(), 6.5);
}

TEST_F(OfflineModeTest, ViewsGetIdsInActorOnesBlockAndCallsToTheOwnerComeBack) {
    NetView a, b;
    ASSERT_TRUE(client.allocateViewId(a));
    ASSERT_TRUE(client.allocateViewId(b));
    // The ids of actor 1 start at 1001 and go up by one with each allocation.
    EXPECT_EQ(a.viewId(), 1001);
    EXPECT_EQ(b.viewId(), 1002);
    EXPECT_TRUE(a.isMine());
    EXPECT_EQ(a.ownerActor(), 1);

    std::vector<std::string> calls;
    // The template arguments give the types of the two values the call must carry; the call's own
    // details come in as the last parameter.
    a.onRpc<int32_t, int32_t>("getDamage", [&](int32_t damage, int32_t id, const NetRpcInfo& info) {
        calls.push_back(
            fmt::format("damage {} from {} via {} by actor {}", damage, id, info.viewId, info.senderActor));
    });
    a.onRpc<>("dieReceived", [&] { calls.push_back("died"); });
    a.rpc("getDamage", RpcTarget::owner, {Value(25), Value(1000)});
    // Nobody else is in the room, so this handler does not run and "died" is missing from the
    // calls below.
    a.rpc("dieReceived", RpcTarget::others);
    // The call to the owner, who is this member, is not run inside rpc() but on the next service
    // call.
    client.service();
    EXPECT_EQ(calls, std::vector<std::string>{"damage 25 from 1000 via 1001 by actor 1"});
}

TEST_F(OfflineModeTest, PausedDeliveryHoldsEverythingInOrder) {
    client.messageQueueRunning(false);
    client.raiseEvent(104, Value(1), {Receivers::all});
    client.raiseEvent(104, Value(2), {Receivers::all});
    // Servicing goes on while the queue is stopped. It holds the events back without losing them,
    // and they come out in order once it runs again.
    client.service();
    EXPECT_TRUE(recorder.take().empty());
    client.messageQueueRunning(true);
    client.service();
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"event 104 from 1: 1", "event 104 from 1: 2"}));
}

TEST_F(OfflineModeTest, SwitchingOfflineModeOffLeavesQuietlyAndDisconnectReports) {
    client.raiseEvent(104, Value(1), {Receivers::all});
    // Leaving this way discards the queued event and reports neither "left" nor a disconnection,
    // unlike the call to disconnect() below.
    client.offlineMode(false);
    client.service();
    EXPECT_TRUE(recorder.take().empty()) << "what was queued for the local room is gone with it";
    EXPECT_FALSE(client.connected());

    client.offlineMode(true);
    client.joinRandomRoom();
    client.disconnect();
    client.service();
    // There is no "joined" here: the member was out of the room again before a service call could
    // report it.
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"connected", "left", "disconnected clientDisconnect"}));
    // Disconnecting also switches offline mode off, so the client could connect to a server again.
    EXPECT_FALSE(client.offlineMode());
}

}  // namespace
}  // namespace zt::net

namespace zt::net {
namespace {

TEST_F(OfflineModeTest, NoQuotaOfTheServiceHoldsBackTheLocalRoom) {
    // More events at once than the service lets a member send, and room properties larger than it keeps
    // or the wire carries.
    constexpr int kEvents = 2000;
    // All 2000 are sent before a single service call, so they pile up in the queue, and each also
    // asks to be cached.
    for (int i = 0; i < kEvents; ++i)
        ASSERT_TRUE(client.raiseEvent(104, Value(i), {Receivers::all, EventCaching::addToRoomCache}));
    // 100 * 1024 characters make one string of 102400 bytes.
    ASSERT_TRUE(client.setRoomProperties(ValueTable{{"big", Value(std::string(100 * 1024, 'x'))}}));
    client.service();
    const std::vector<std::string> lines = recorder.take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("event 104"); }),
              kEvents);
    // Fifteen characters are exactly the words "room properties"; the huge value after them is
    // left out of the comparison.
    EXPECT_EQ(lines.back().substr(0, 15), "room properties");
    // Nothing was lost silently either: a warning in the log about something dropped would fail
    // the test.
    EXPECT_FALSE(logs.warned("dropped"));
}

}  // namespace
}  // namespace zt::net

namespace zt::net {
namespace {

/// Asks for a room, or ends the connection, from inside offline mode's switch.
class ActsOnConnection : public test::Recorder {
  public:
    ActsOnConnection(NetClient& c, bool leaves) : client(c), leave(leaves) {}
    NetClient& client;
    bool leave;
    // Runs while the client is still inside offlineMode(true), so the client has to be ready for a
    // join or a disconnect before that call returns.
    void onConnectedToMaster() override {
        Recorder::onConnectedToMaster();
        if (leave)
            client.disconnect();
        else
            client.joinRandomRoom();
    }
};

TEST(OfflineMode, AListenerMayJoinOrLeaveFromInsideTheSwitch) {
    zt::test::LogCapture logs;
    for (bool leave : {false, true}) {
        NetClient client{nullptr, steadyTimeSource(), localRooms()};
        ActsOnConnection listener(client, leave);
        client.addListener(listener);
        client.offlineMode(true);
        // Checked before any service call, so what the listener did inside the switch has already
        // taken effect. Having joined, the client is in a room and offline; having disconnected,
        // it is neither.
        EXPECT_EQ(client.inRoom(), !leave);
        EXPECT_EQ(client.offlineMode(), !leave);
        client.service();
        // "connected" comes first in both cases, followed by the result of what the listener asked
        // for.
        const std::vector<std::string> expected =
            leave ? std::vector<std::string>{"connected", "disconnected clientDisconnect"}
                  : std::vector<std::string>{"connected", "joined"};
        EXPECT_EQ(listener.take(), expected);
    }
}

}  // namespace
}  // namespace zt::net

namespace zt::net {
namespace {

class HearsCodeFailures : public test::Recorder {
  public:
    // The base recorder does not note this notification, so it would otherwise leave no trace in
    // the lines.
    void onJoinByCodeFailed(const std::string& reason) override {
        lines.push_back("code refused: " + reason);
    }
};

TEST(OfflineMode, APrivateRoomIsTheHiddenLocalRoomAndNoCodeCanBeJoined) {
    zt::test::LogCapture logs;
    NetClient client{nullptr, steadyTimeSource(), localRooms()};
    HearsCodeFailures recorder;
    client.addListener(recorder);
    client.offlineMode(true);
    // True says that the request was taken, not that a room was found; the refusal comes with the
    // next service call.
    ASSERT_TRUE(client.joinByCode("ABC234"));
    client.service();
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   "connected", "code refused: offline: no server to find the room on"}));
    EXPECT_FALSE(client.inRoom());

    ASSERT_TRUE(client.createPrivateRoom());
    ASSERT_TRUE(client.inRoom()) << "at once";
    // With no server to look a code up on, the room has none, and being invisible is all that
    // marks it as private.
    EXPECT_TRUE(client.room()->code.empty());
    EXPECT_FALSE(client.room()->visible);
    EXPECT_TRUE(client.isMasterClient());
}

}  // namespace
}  // namespace zt::net
