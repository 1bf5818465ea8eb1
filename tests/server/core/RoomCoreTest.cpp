// The room core on its own: requests in as bytes, messages out decoded again, no client involved.
#include "platform/net/NetTestSupport.h"
#include "server/core/RoomCore.h"

#include <gtest/gtest.h>

#include <map>

namespace zt::net {
namespace {

// Feeds a RoomCore with encoded requests and reads back what it answers, with the clock passed in
// by hand. A request goes in through send, which then drains the core's queue into one inbox per
// peer, and a test takes an inbox to see what that peer was told. Taking empties the inbox, so a
// check sees what arrived since the last one, and the order of the checks matters. Most tests
// start from room, which makes actor numbers match the order of the peers listed.
class RoomCoreTest : public testing::Test {
  protected:
    // Declared ahead of the core, so it is constructed before it and destroyed after it.
    zt::test::LogCapture logs;
    RoomCore core;
    std::map<PeerId, std::vector<ServerMessage>> inbox;
    // Gets one entry per recipient of a message marked closeAfter, so a comparison with an exact
    // list also shows that a peer was closed just once.
    std::vector<PeerId> closed;
    // Passed to the core with each call. No test here moves it, so everything in a test happens at
    // the same instant.
    double now = 1000;

    /// Connects and greets a peer, leaving it outside any room.
    void connect(PeerId peer, std::string version = "1", std::string nickname = {}) {
        core.peerConnected(peer, now);
        send(peer, HelloRequest{kProtocolVersion, "zintar", std::move(version), std::move(nickname)});
        // Throws away whatever the greeting brought, so a test's first look at this peer starts
        // from an empty inbox.
        take(peer);
    }
    void send(PeerId peer, const Request& request) {
        core.receive(peer, encodeRequest(request), now);
        // Draining here means the answers are already in the inboxes when send returns. Code that
        // calls the core directly has to flush for itself.
        flush();
    }
    void flush() {
        for (Outgoing& out : core.takeOutgoing()) {
            // Encoded once and decoded anew for each recipient, so a message that does not survive
            // the wire format fails the test even if its fields are never checked.
            const Bytes bytes = encodeServerMessage(out.message);
            for (PeerId peer : out.to) {
                Result<ServerMessage> m = decodeServerMessage(bytes);
                // ASSERT leaves flush only, not the calling test, and the rest of the drained
                // batch is lost. It also compiles only in a function returning void.
                ASSERT_TRUE(m.ok()) << m.error();
                inbox[peer].push_back(m.value());
                if (out.closeAfter) closed.push_back(peer);
            }
        }
    }
    std::vector<ServerMessage> take(PeerId peer) { return std::exchange(inbox[peer], {}); }

    template <typename M>
    std::vector<M> takeOf(PeerId peer) {
        std::vector<M> out;
        // Empties the whole inbox, so messages of other types are dropped as well. Two calls in a
        // row for different types on one peer would find nothing the second time.
        for (ServerMessage& m : take(peer)) {
            if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
        }
        return out;
    }
    /// Creates a room with `creator` and lets the others join it at random, in order.
    void room(std::vector<PeerId> peers, uint8_t maxMembers = 8) {
        for (PeerId p : peers)
            connect(p);
        // The two true flags are open and visible, and a random join needs both. The creator
        // becomes actor 1, and for peers {1, 2, 3} the actor numbers equal the peer ids, which
        // many checks rely on. The list must not be empty.
        send(peers[0], CreateRoomRequest{"", maxMembers, true, true, {}});
        for (std::size_t i = 1; i < peers.size(); ++i)
            send(peers[i], JoinRandomRoomRequest{});
        // Clears the join and entry notices only after everyone is in, because each join also
        // writes to the inboxes of earlier members.
        for (PeerId p : peers)
            take(p);
    }
    std::vector<EventMessage> eventsOf(PeerId peer) { return takeOf<EventMessage>(peer); }
};

TEST_F(RoomCoreTest, ActorNumbersFollowJoinOrderAndTheFirstMemberIsMaster) {
    connect(1, "1", "ann");
    connect(2, "1", "bob");
    connect(3, "1", "cid");
    // No room exists yet, and a plain random join reports a failure instead of making one.
    send(1, JoinRandomRoomRequest{});
    auto failed = takeOf<OperationFailedMessage>(1);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].operation, Operation::joinRandomRoom);

    send(1, CreateRoomRequest{"", 8, true, true, ValueTable{{"sceneIndex", Value(2)}}});
    auto joined1 = takeOf<JoinedMessage>(1);
    ASSERT_EQ(joined1.size(), 1u);
    EXPECT_EQ(joined1[0].room.size(), 12u) << "the service names the room";
    EXPECT_EQ(joined1[0].localActor, 1);
    EXPECT_EQ(joined1[0].masterActor, 1);
    EXPECT_EQ(*joined1[0].properties.find("sceneIndex"), Value(2));

    send(2, JoinRandomRoomRequest{});
    send(3, JoinRandomRoomRequest{});
    auto joined3 = takeOf<JoinedMessage>(3);
    ASSERT_EQ(joined3.size(), 1u);
    EXPECT_EQ(joined3[0].room, joined1[0].room);
    EXPECT_EQ(joined3[0].localActor, 3);
    EXPECT_EQ(joined3[0].masterActor, 1);
    ASSERT_EQ(joined3[0].members.size(), 3u);
    EXPECT_EQ(joined3[0].members[1].nickname, "bob");

    // Peer 1's inbox was last emptied before the others joined, so it holds exactly their two
    // entries, in join order.
    auto entered = takeOf<MemberEnteredMessage>(1);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0].member.actor, 2);
    EXPECT_EQ(entered[1].member.actor, 3);
    EXPECT_EQ(entered[1].member.nickname, "cid");
}

TEST_F(RoomCoreTest, RandomJoinSkipsClosedInvisibleFullAndOtherVersions) {
    connect(1, "2");
    // Each of the four rooms breaks one condition for peer 5: another version, not open, not
    // visible, and a single place already taken by its creator. If a random join ignored any one
    // of these, it would succeed.
    send(1, CreateRoomRequest{"other version", 8, true, true, {}});
    connect(2);
    send(2, CreateRoomRequest{"closed", 8, false, true, {}});
    connect(3);
    send(3, CreateRoomRequest{"hidden", 8, true, false, {}});
    connect(4);
    send(4, CreateRoomRequest{"full", 1, true, true, {}});
    connect(5);
    send(5, JoinRandomRoomRequest{});
    ASSERT_EQ(takeOf<OperationFailedMessage>(5).size(), 1u);

    send(5, JoinRoomRequest{"hidden"});  // an invisible room is joined by its name
    auto joined = takeOf<JoinedMessage>(5);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].room, "hidden");

    connect(6);
    // Knowing the name gets a peer past invisibility but not past a closed room, a full one or
    // another version. The last name belongs to no room.
    for (const char* name : {"closed", "full", "other version", "nowhere"}) {
        send(6, JoinRoomRequest{name});
        EXPECT_EQ(takeOf<OperationFailedMessage>(6).size(), 1u) << name;
    }
}

TEST_F(RoomCoreTest, TwentyFourJoinOrCreateRequestsAtOnceFillThreeRoomsOneAfterAnother) {
    const ValueTable creation{{"sceneIndex", Value(2)}};
    for (PeerId p = 1; p <= 24; ++p)
        connect(p);
    // Goes straight to the core without draining, so 24 requests are handled before any answer is
    // read. At 8 places a room that must give 24 / 8 = 3 rooms, with no half-filled ones left
    // behind.
    for (PeerId p = 1; p <= 24; ++p)
        core.receive(p, encodeRequest(JoinOrCreateRoomRequest{"", 8, creation, {}}), now);
    flush();
    std::map<std::string, std::vector<int32_t>> actorsByRoom;
    for (PeerId p = 1; p <= 24; ++p) {
        auto joined = takeOf<JoinedMessage>(p);
        ASSERT_EQ(joined.size(), 1u) << "peer " << p;
        // Peers are visited in request order, so the later comparison with 1 to 8 also proves that
        // places were handed out in that order.
        actorsByRoom[joined[0].room].push_back(joined[0].localActor);
        EXPECT_EQ(joined[0].masterActor, 1);
        EXPECT_EQ(*joined[0].properties.find("sceneIndex"), Value(2)) << "the maker's properties";
    }
    ASSERT_EQ(actorsByRoom.size(), 3u);
    for (const auto& [room, actors] : actorsByRoom)
        EXPECT_EQ(actors, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << room;

    // By name: the room where it stands, made when it does not; refused when it cannot be made.
    struct Case {
        std::string name;
        const char* outcome;
    } cases[] = {
        {"arena", "joined arena as 1"},
        {"arena", "joined arena as 2"},
        {"duel", "joined duel as 1"},
        {std::string(200, 'x'), "failed: room name too long"},
    };
    // Starts well above the 24 peers still connected, so that no id is used twice.
    PeerId next = 100;
    for (const Case& c : cases) {
        connect(next);
        // The limit of 2 matters for the last step: the first two cases fill "arena", and their
        // peers stay in it.
        send(next, JoinOrCreateRoomRequest{c.name, 2, {}, {}});
        std::string outcome = "nothing";
        for (const ServerMessage& m : take(next)) {
            if (auto* j = std::get_if<JoinedMessage>(&m))
                outcome = "joined " + j->room + " as " + std::to_string(j->localActor);
            if (auto* f = std::get_if<OperationFailedMessage>(&m)) {
                EXPECT_EQ(f->operation, Operation::joinOrCreateRoom);
                outcome = "failed: " + f->reason;
            }
        }
        EXPECT_EQ(outcome, c.outcome) << c.name;
        ++next;
    }
    connect(next);
    // A full room asked for by name is refused. Without a name, as above, a full room just leads
    // to the next one.
    send(next, JoinOrCreateRoomRequest{"arena", 2, {}, {}});
    auto full = takeOf<OperationFailedMessage>(next);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].reason, "the room is full");
}

TEST_F(RoomCoreTest, MasterLeavingHandsOverToTheEarliestMemberAndTakesItsCachedEventsAlong) {
    room({1, 2, 3});
    // Members 1 and 2 cache one event each, so the count later tells whose was removed.
    send(1, RaiseEventRequest{101, Value(ValueTable{{"id", Value(1000)}}), Receivers::others,
                              EventCaching::addToRoomCache});
    send(2, RaiseEventRequest{101, Value(ValueTable{{"id", Value(2)}}), Receivers::others,
                              EventCaching::addToRoomCache});
    take(2);
    take(3);

    send(1, LeaveRoomRequest{});
    EXPECT_EQ(takeOf<LeftRoomMessage>(1).size(), 1u);
    auto left = takeOf<MemberLeftMessage>(3);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].actor, 1);
    // The notice of leaving already names the new master, so members need no second message to
    // learn of the handover.
    EXPECT_EQ(left[0].masterActor, 2);

    // A later joiner meets only the fighters of members still present.
    connect(4);
    send(4, JoinRandomRoomRequest{});
    auto joined = takeOf<JoinedMessage>(4);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].localActor, 4) << "actor numbers are never reused";
    EXPECT_EQ(joined[0].masterActor, 2);
    ASSERT_EQ(core.rooms().size(), 1u);
    // Two events were cached; the one from member 1 left with it and the one from member 2 stayed.
    EXPECT_EQ(core.rooms()[0].cachedEvents, 1u);

    // A dropped connection counts as leaving.
    core.peerDisconnected(2, now);
    // peerDisconnected only queues the notices, so they have to be drained by hand here.
    flush();
    auto dropped = takeOf<MemberLeftMessage>(3);
    ASSERT_EQ(dropped.size(), 1u);
    // Actors 3 and 4 remain, and the one who joined earlier takes over.
    EXPECT_EQ(dropped[0].masterActor, 3);
    EXPECT_EQ(core.rooms()[0].cachedEvents, 0u);

    core.peerDisconnected(3, now);
    core.peerDisconnected(4, now);
    EXPECT_EQ(core.roomCount(), 0u) << "an empty room is gone";
}

TEST_F(RoomCoreTest, CachedEventsReplayInOrderAndBothRemovalRequestsWork) {
    room({1, 2});
    auto spawn = [](int id) {
        return Value(ValueTable{{"id", Value(id)}, {"data", Value(ValueArray{Value(id)})}});
    };
    // An array rather than a table, so it has no "id" key for a removal filter to match, even when
    // the same number is inside it.
    auto weapon = [](int index, int id) { return Value(ValueArray{Value(index), Value(id)}); };
    const EventCaching add = EventCaching::addToRoomCache;
    send(1, RaiseEventRequest{101, spawn(1), Receivers::others, add});
    send(1, RaiseEventRequest{101, spawn(1000), Receivers::others, add});
    send(1, RaiseEventRequest{109, weapon(3, 1000), Receivers::others, add});
    send(2, RaiseEventRequest{101, spawn(2), Receivers::others, add});
    send(1, RaiseEventRequest{101, spawn(999), Receivers::others, add});
    // Raised without caching, so it must be missing from every replay below.
    send(1, RaiseEventRequest{104, Value(ValueArray{Value(1), Value(2)}), Receivers::all,
                              EventCaching::doNotCache});

    // Joins a fresh peer, lists the events it is sent, and leaves again. The joiner caches nothing
    // itself, so its leaving does not change what the next one sees. Each call needs an unused
    // peer id.
    auto replayTo = [&](PeerId joiner) {
        connect(joiner);
        send(joiner, JoinRandomRoomRequest{});
        std::vector<std::string> seen;
        bool joinedFirst = false;
        for (ServerMessage& m : take(joiner)) {
            // True only if the join came before any event. It stays false when no join arrives at
            // all.
            if (std::holds_alternative<JoinedMessage>(m)) joinedFirst = seen.empty();
            if (auto* e = std::get_if<EventMessage>(&m)) {
                seen.push_back(fmt::format("{} {} {}", e->code, e->sender, toString(e->content)));
            }
        }
        EXPECT_TRUE(joinedFirst) << "the replay comes right after the join";
        send(joiner, LeaveRoomRequest{});
        return seen;
    };
    // Order is that of raising across the whole room, not grouped by sender: member 1's 999 comes
    // after member 2's event.
    EXPECT_EQ(replayTo(3), (std::vector<std::string>{
                               R"(101 1 {"data": [1], "id": 1})",
                               R"(101 1 {"data": [1000], "id": 1000})",
                               R"(109 1 [3, 1000])",
                               R"(101 2 {"data": [2], "id": 2})",
                               R"(101 1 {"data": [999], "id": 999})",
                           }));

    // One fighter: code 0 (any) with a table filter; the weapon event's content is an array, untouched.
    take(2);
    // Takes five cached events down to four. Spawn 1000 matches the filter, while the weapon array
    // [3, 1000] stays.
    send(1, RaiseEventRequest{0, Value(ValueTable{{"id", Value(1000)}}), Receivers::others,
                              EventCaching::removeFromRoomCache});
    EXPECT_TRUE(take(2).empty()) << "a removal request is not delivered";
    EXPECT_EQ(replayTo(4), (std::vector<std::string>{
                               R"(101 1 {"data": [1], "id": 1})",
                               R"(109 1 [3, 1000])",
                               R"(101 2 {"data": [2], "id": 2})",
                               R"(101 1 {"data": [999], "id": 999})",
                           }));

    // All spawns: code 101, no filter. The master's request clears every member's.
    send(1, RaiseEventRequest{101, Value(), Receivers::others, EventCaching::removeFromRoomCache});
    EXPECT_EQ(replayTo(5), (std::vector<std::string>{R"(109 1 [3, 1000])"}));
}

TEST_F(RoomCoreTest, OnlyTheMasterEditsOtherMembersCachedEvents) {
    room({1, 2});
    send(1, RaiseEventRequest{101, Value(ValueTable{{"id", Value(1)}}), Receivers::others,
                              EventCaching::addToRoomCache});
    send(2, RaiseEventRequest{101, Value(ValueTable{{"id", Value(2)}}), Receivers::others,
                              EventCaching::addToRoomCache});
    // The same request from the master would clear both events; from member 2 it takes the count
    // from 2 to 1.
    send(2, RaiseEventRequest{101, Value(), Receivers::others, EventCaching::removeFromRoomCache});
    ASSERT_EQ(core.rooms()[0].cachedEvents, 1u) << "member 2 removed only its own";
    // Code 0 with empty content matches everything, whoever raised it.
    send(1, RaiseEventRequest{0, Value(), Receivers::others, EventCaching::removeFromRoomCache});
    EXPECT_EQ(core.rooms()[0].cachedEvents, 0u);
}

TEST_F(RoomCoreTest, ReceiversAndTheRealSender) {
    room({1, 2, 3});
    struct Case {
        PeerId from;
        Receivers receivers;
        std::vector<PeerId> reached;
    };
    // "all" includes the sender and "others" leaves it out, while "masterClient" reaches the
    // master even when the master is the sender.
    const std::vector<Case> cases = {
        {2, Receivers::others, {1, 3}},
        {2, Receivers::all, {1, 2, 3}},
        {2, Receivers::masterClient, {1}},
        {1, Receivers::masterClient, {1}},
    };
    for (const Case& c : cases) {
        send(c.from, RaiseEventRequest{42, Value(7), c.receivers, EventCaching::doNotCache});
        for (PeerId p : {1, 2, 3}) {
            // Emptying each inbox in every case, expected or not, keeps one case's events from
            // being counted in the next.
            auto events = eventsOf(p);
            const bool expected = std::find(c.reached.begin(), c.reached.end(), p) != c.reached.end();
            ASSERT_EQ(events.size(), expected ? 1u : 0u)
                << toString(c.receivers) << " from " << c.from << " at " << p;
            if (expected) {
                // The request carries no sender, and the comparison works because room gives peer
                // n the actor number n.
                EXPECT_EQ(events[0].sender, static_cast<int32_t>(c.from)) << "stamped by the core";
            }
        }
    }
}

TEST_F(RoomCoreTest, PropertiesMergeNotifyEveryoneAndHonourExpectedValues) {
    room({1, 2});
    send(2,
         SetRoomPropertiesRequest{
             ValueTable{{"score", Value(ValueArray{Value(0), Value(0)})}, {"startTime", Value(12.5)}}, {}});
    // The writer, an ordinary member, is notified as well as the other.
    for (PeerId p : {1, 2}) {
        auto changed = takeOf<RoomPropertiesChangedMessage>(p);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].sender, 2);
        EXPECT_EQ(changed[0].changes.size(), 2u);
    }
    // Check-and-set: the second writer with the same stale expectation loses.
    const ValueTable stale{{"score", Value(ValueArray{Value(0), Value(0)})}};
    // The score is still [0, 0], so this write passes and makes it [1, 0]. The next one expects
    // [0, 0] too, no longer finds it, and is refused.
    send(1, SetRoomPropertiesRequest{ValueTable{{"score", Value(ValueArray{Value(1), Value(0)})}}, stale});
    send(2, SetRoomPropertiesRequest{ValueTable{{"score", Value(ValueArray{Value(0), Value(1)})}}, stale});
    // Exactly one notice: the accepted write. A second would mean the refused one had been
    // applied.
    EXPECT_EQ(takeOf<RoomPropertiesChangedMessage>(1).size(), 1u);
    auto refused = takeOf<OperationFailedMessage>(2);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].operation, Operation::setRoomProperties);

    // A late joiner sees the merged state; nil removes a key.
    send(1, SetRoomPropertiesRequest{ValueTable{{"startTime", Value()}}, {}});
    connect(3);
    send(3, JoinRandomRoomRequest{});
    auto joined = takeOf<JoinedMessage>(3);
    ASSERT_EQ(joined.size(), 1u);
    // Compares the whole table, so it shows both that "startTime" is gone and that the refused
    // score left no trace.
    EXPECT_EQ(joined[0].properties, (ValueTable{{"score", Value(ValueArray{Value(1), Value(0)})}}));

    send(3, SetMemberPropertiesRequest{ValueTable{{"team", Value(1)}}});
    send(3, SetNicknameRequest{"zed"});
    auto changes = takeOf<MemberChangedMessage>(1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].actor, 3);
    EXPECT_EQ(*changes[0].changes.find("team"), Value(1));
    EXPECT_EQ(changes[1].nickname, "zed");
}

TEST_F(RoomCoreTest, MembersCannotSpeakForOthersOrActAsMaster) {
    room({1, 2, 3});
    // Streams only for one's own views; the others are dropped record by record.
    send(2, ViewRecordsRequest{{ViewRecord{1001, {Value(1)}}, ViewRecord{2001, {Value(2)}},
                                ViewRecord{2000, {}}, ViewRecord{-5, {}}}});
    auto records = takeOf<ViewRecordsMessage>(3);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sender, 2);
    ASSERT_EQ(records[0].records.size(), 1u);
    EXPECT_EQ(records[0].records[0].viewId, 2001);
    EXPECT_TRUE(takeOf<ViewRecordsMessage>(2).empty()) << "not echoed to the owner";
    EXPECT_TRUE(logs.warned("does not own"));

    // A call to a view's owner may come from anyone; a call to the others only from the owner.
    send(2, RpcRequest{1001, "getDamage", {Value(10), Value(2)}, RpcTarget::owner});
    auto calls = takeOf<RpcMessage>(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender, 2);
    send(2, RpcRequest{1001, "dieReceived", {}, RpcTarget::others});
    EXPECT_TRUE(takeOf<RpcMessage>(1).empty());
    EXPECT_TRUE(takeOf<RpcMessage>(3).empty());
    send(1, RpcRequest{1001, "dieReceived", {}, RpcTarget::others});
    EXPECT_EQ(takeOf<RpcMessage>(3).size(), 1u);

    // Master-only operations from a member that is not the master.
    send(2, SetRoomFlagsRequest{false, std::nullopt});
    send(2, DisconnectMemberRequest{3});
    // Refused requests bring no answer that is checked here, so the room's own state is read
    // instead.
    EXPECT_TRUE(core.rooms()[0].open);
    EXPECT_EQ(core.rooms()[0].actors.size(), 3u);
    EXPECT_TRUE(closed.empty());
}

TEST_F(RoomCoreTest, TheMasterClosesTheRoomAndDisconnectsAMember) {
    room({1, 2, 3});
    send(1, SetRoomFlagsRequest{false, std::nullopt});
    EXPECT_EQ(takeOf<RoomFlagsChangedMessage>(2).size(), 1u);
    connect(4);
    send(4, JoinRandomRoomRequest{});
    EXPECT_EQ(takeOf<OperationFailedMessage>(4).size(), 1u) << "closed to new members";

    send(1, DisconnectMemberRequest{3});
    auto bye = takeOf<DisconnectMessage>(3);
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].cause, DisconnectCause::kickedByMaster);
    EXPECT_EQ(closed, std::vector<PeerId>{3});
    auto left = takeOf<MemberLeftMessage>(2);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].actor, 3);
    // The transport's later report of the closed connection changes nothing.
    core.peerDisconnected(3, now);
    EXPECT_EQ(core.rooms()[0].actors, (std::vector<int32_t>{1, 2}));
}

TEST_F(RoomCoreTest, RequestsOutOfPlaceAreDropped) {
    core.peerConnected(1, now);
    send(1, JoinRandomRoomRequest{});  // before hello
    EXPECT_TRUE(take(1).empty());
    send(1, PingRequest{5});  // ping works at any time
    auto pong = takeOf<PongMessage>(1);
    ASSERT_EQ(pong.size(), 1u);
    EXPECT_EQ(pong[0].serverTimeMs, now);

    connect(2);
    send(2, RaiseEventRequest{1, Value(), Receivers::all, EventCaching::doNotCache});  // outside a room
    EXPECT_TRUE(take(2).empty());

    core.peerConnected(3, now);
    send(3, HelloRequest{kProtocolVersion + 1, "zintar", "1", ""});
    auto bye = takeOf<DisconnectMessage>(3);
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].cause, DisconnectCause::protocolMismatch);
    // Peers 1 and 2 remain. Peer 1 counts although it never said hello, and peer 3 was dropped by
    // the core itself without a peerDisconnected call.
    EXPECT_EQ(core.peerCount(), 2u);

    const Bytes garbage = {0xff, 0x00, 0x12};
    core.receive(2, garbage, now);
    EXPECT_TRUE(logs.warned("malformed message from peer 2"));
}

}  // namespace
}  // namespace zt::net
