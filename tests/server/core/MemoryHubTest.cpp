// Several clients sharing rooms through the in-memory hub and the real room core.
#include "platform/net/NetTestSupport.h"
#include "server/core/RoomRules.h"
#include "server/hub/MemoryHub.h"

#include <gtest/gtest.h>

#include <map>

namespace zt::net {
namespace {

/// A member as the game will have one: a client, a listener, and helpers for the usual road in.
struct Member {
    Member(MemoryHub& hub, std::string nickname) : client(hub.makeClient(std::move(nickname))) {
        client->addListener(recorder);
        client->gameVersion("1");
    }
    std::unique_ptr<NetClient> client;
    test::Recorder recorder;
    NetClient* operator->() { return client.get(); }
};

/// Writes and reads the fighter-state record of one view: a float, a bool and an int.
struct StateStream : NetObserver {
    float speed = 0;
    bool shooting = false;
    int32_t health = 100;
    std::vector<std::string> received;
    void writeStream(NetStreamWriter& w) override {
        w.write(speed);
        w.write(shooting);
        w.write(health);
    }
    void readStream(NetStreamReader& r, const NetStreamInfo& info) override {
        auto s = r.read<float>();
        auto b = r.read<bool>();
        auto h = r.read<int32_t>();
        if (r.failed()) {
            received.push_back("bad record");
            return;
        }
        speed = *s;
        shooting = *b;
        health = *h;
        received.push_back(fmt::format("{} {} {} from {}", speed, shooting, health, info.senderActor));
    }
};

class MemoryHubTest : public testing::Test {
  protected:
    explicit MemoryHubTest(RoomCoreConfig config = {}) : hub(std::move(config)) {}

    zt::test::LogCapture logs;
    MemoryHub hub;
    std::vector<std::unique_ptr<Member>> members;

    Member& add(std::string nickname) {
        members.push_back(std::make_unique<Member>(hub, std::move(nickname)));
        return *members.back();
    }
    /// Lets every message settle: each client services a few times, `stepMs` of virtual time apart.
    void settle(double stepMs = 0, int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            hub.advance(stepMs);
            for (auto& m : members)
                m->client->service();
        }
    }
    /// Connects, then joins a random room or creates one for 8, as the lobby does.
    void enterRoom(Member& m) {
        if (!m->connected()) {
            ASSERT_TRUE(m->connect(NetSettings{}));
            settle();
            ASSERT_TRUE(m->connected());
        }
        m->joinRandomRoom();
        settle();
        if (!m->inRoom()) {
            m->createRoom({}, RoomOptions{8});
            settle();
        }
        ASSERT_TRUE(m->inRoom());
    }
    void clearAll() {
        for (auto& m : members)
            m->recorder.take();
    }
};

TEST_F(MemoryHubTest, TwoMembersExchangeEventsPropertiesStreamsAndCalls) {
    Member& a = add("ann");
    Member& b = add("bob");

    enterRoom(a);
    EXPECT_EQ(a.recorder.take(), (std::vector<std::string>{
                                     "connected", "join random failed: no open room with space", "joined"}));
    enterRoom(b);
    EXPECT_EQ(b.recorder.take(), (std::vector<std::string>{"connected", "joined"}));
    EXPECT_EQ(a.recorder.take(), std::vector<std::string>{"entered 2 bob"});
    EXPECT_TRUE(a->isMasterClient());
    EXPECT_FALSE(b->isMasterClient());
    EXPECT_EQ(b->localActor(), 2);
    EXPECT_EQ(b->member(1)->nickname, "ann");

    // Events, in order, stamped with the real sender.
    a->raiseEvent(101, Value(ValueTable{{"id", Value(1)}}),
                  {Receivers::others, EventCaching::addToRoomCache});
    b->raiseEvent(102, Value(), {Receivers::masterClient});
    b->raiseEvent(104, Value(ValueArray{Value(2), Value(1)}), {Receivers::all});
    settle();
    EXPECT_EQ(a.recorder.take(),
              (std::vector<std::string>{"event 102 from 2: nil", "event 104 from 2: [2, 1]"}));
    EXPECT_EQ(b.recorder.take(),
              (std::vector<std::string>{R"(event 101 from 1: {"id": 1})", "event 104 from 2: [2, 1]"}));

    // Properties: set by one, seen by both.
    b->setRoomProperties(ValueTable{{"score", Value(ValueArray{Value(0), Value(1)})}});
    EXPECT_EQ(*b->roomProperties().find("score"), Value(ValueArray{Value(0), Value(1)})) << "visible at once";
    settle();
    for (Member* m : {&a, &b}) {
        EXPECT_EQ(m->recorder.take(), std::vector<std::string>{R"(room properties {"score": [0, 1]})"});
        EXPECT_EQ(*(*m)->roomProperties().find("score"), Value(ValueArray{Value(0), Value(1)}));
    }

    // A view owned by ann, with its copy on bob.
    NetView fighter, copy;
    StateStream fighterState, copyState;
    ASSERT_TRUE(a->allocateViewId(fighter));
    EXPECT_EQ(fighter.viewId(), 1001);
    fighter.addObserver(fighterState);
    b->registerView(copy);
    copy.viewId(fighter.viewId());
    copy.addObserver(copyState);
    EXPECT_FALSE(copy.isMine());
    EXPECT_EQ(copy.ownerActor(), 1);

    fighterState.speed = 0.5f;
    fighterState.health = 80;
    settle(100, 2);
    fighterState.shooting = true;
    fighterState.health = 0;
    settle(100, 2);
    ASSERT_GE(copyState.received.size(), 2u);
    EXPECT_EQ(copyState.received[0], "0.5 false 80 from 1");
    EXPECT_EQ(copyState.received.back(), "0.5 true 0 from 1");
    EXPECT_TRUE(fighterState.received.empty()) << "the owner does not read its own records";

    // Remote calls: damage to the owner, death to the others.
    std::vector<std::string> calls;
    fighter.onRpc<int32_t, int32_t>("getDamage", [&](int32_t damage, int32_t shooter,
                                                     const NetRpcInfo& info) {
        calls.push_back(fmt::format("ann takes {} from {} (actor {})", damage, shooter, info.senderActor));
    });
    copy.onRpc<>("dieReceived", [&] { calls.push_back("bob sees ann die"); });
    copy.onRpc<Vec3>("bornReceived", [&](const Vec3& p) { calls.push_back(fmt::format("born at {}", p.x)); });
    copy.rpc("getDamage", RpcTarget::owner, {Value(30), Value(2)});
    settle();
    fighter.rpc("dieReceived", RpcTarget::others);
    fighter.rpc("bornReceived", RpcTarget::others, {Value(Vec3{4, 0, 2})});
    fighter.rpc("bornReceived", RpcTarget::others, {Value(4)});  // wrong argument type: no handler takes it
    settle();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ann takes 30 from 2 (actor 2)", "bob sees ann die", "born at 4"}));
    EXPECT_TRUE(logs.warned("no handler takes [4]"));
    EXPECT_FALSE(copy.rpc("dieReceived", RpcTarget::others)) << "only the owner calls the others";
}

TEST_F(MemoryHubTest, ALateJoinerGetsTheCacheInOrderThenLiveEvents) {
    Member& a = add("ann");
    Member& b = add("bob");
    Member& c = add("cid");
    enterRoom(a);
    enterRoom(b);
    const RaiseEventOptions cached{Receivers::others, EventCaching::addToRoomCache};
    auto spawn = [](int id) { return Value(ValueTable{{"id", Value(id)}}); };
    a->raiseEvent(101, spawn(1), cached);
    a->raiseEvent(101, spawn(1000), cached);
    b->raiseEvent(101, spawn(2), cached);
    a->raiseEvent(109, Value(ValueArray{Value(0), Value(1000)}), cached);
    a->raiseEvent(0, spawn(1000), {Receivers::others, EventCaching::removeFromRoomCache});
    settle();
    clearAll();

    enterRoom(c);
    a->raiseEvent(104, Value(ValueArray{Value(1), Value(2)}), {Receivers::all});
    settle();
    EXPECT_EQ(c.recorder.take(), (std::vector<std::string>{
                                     "connected",
                                     "joined",
                                     R"(event 101 from 1: {"id": 1})",
                                     R"(event 101 from 2: {"id": 2})",
                                     "event 109 from 1: [0, 1000]",
                                     "event 104 from 1: [1, 2]",
                                 }));
}

TEST_F(MemoryHubTest, ThreeMembersStreamToEachOtherAndEventsAndCallsKeepTheirOrder) {
    Member& a = add("ann");
    Member& b = add("bob");
    Member& c = add("cid");
    for (Member* m : {&a, &b, &c})
        enterRoom(*m);
    clearAll();

    // Each member owns one fighter and holds copies of the other two.
    struct Fighter {
        NetView view;
        StateStream state;
    };
    std::map<std::pair<int, int>, std::unique_ptr<Fighter>> views;  // (holder, owner)
    std::vector<Member*> all = {&a, &b, &c};
    for (int owner = 0; owner < 3; ++owner) {
        auto& own = views[{owner, owner}] = std::make_unique<Fighter>();
        ASSERT_TRUE((*all[owner])->allocateViewId(own->view));
        own->view.addObserver(own->state);
        own->state.health = 10 * (owner + 1);
        for (int holder = 0; holder < 3; ++holder) {
            if (holder == owner) continue;
            auto& copy = views[{holder, owner}] = std::make_unique<Fighter>();
            (*all[holder])->registerView(copy->view);
            copy->view.viewId(own->view.viewId());
            copy->view.addObserver(copy->state);
        }
    }
    settle(100, 1);  // one serialisation each...
    settle(0, 2);    // ...and time for every record to arrive
    for (auto& [key, f] : views) {
        if (key.first == key.second) {
            EXPECT_TRUE(f->state.received.empty());
        } else {
            EXPECT_EQ(f->state.received, std::vector<std::string>{fmt::format(
                                             "0 false {} from {}", 10 * (key.second + 1), key.second + 1)})
                << "holder " << key.first << ", owner " << key.second;
        }
    }

    // Events and calls from one sender arrive in the order they were made.
    std::vector<std::string> order;
    struct Log : NetListener {
        std::vector<std::string>* order = nullptr;
        void onEvent(const NetEvent& e) override { order->push_back(fmt::format("event {}", e.code)); }
    } log;
    log.order = &order;
    a->addListener(log);
    views[{0, 0}]->view.onRpc<int32_t, int32_t>(
        "getDamage", [&](int32_t damage, int32_t, const NetRpcInfo& info) {
            order.push_back(fmt::format("damage {} by actor {}", damage, info.senderActor));
        });
    b->raiseEvent(105, Value(ValueArray{Value(1)}), {Receivers::masterClient});
    views[{1, 0}]->view.rpc("getDamage", RpcTarget::owner, {Value(5), Value(2)});
    b->raiseEvent(107, Value(ValueArray{Value(1001)}), {Receivers::others});
    views[{2, 0}]->view.rpc("getDamage", RpcTarget::owner, {Value(7), Value(3)});
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"event 105", "damage 5 by actor 2", "event 107",
                                               "damage 7 by actor 3"}));
}

TEST_F(MemoryHubTest, ARecordThatSaysNothingNewGoesTwiceThenOnlyNowAndThenAndAtOnceToANewcomer) {
    Member& a = add("ann");
    Member& b = add("bob");
    for (Member* m : {&a, &b})
        enterRoom(*m);
    NetView own, copyAtB;
    StateStream state, seenByB;
    ASSERT_TRUE(a->allocateViewId(own));
    own.addObserver(state);
    b->registerView(copyAtB);
    copyAtB.viewId(own.viewId());
    copyAtB.addObserver(seenByB);

    // Ten serialisations a second; the state never changes: two records, then one a second.
    for (int i = 0; i < 25; ++i)
        settle(100, 1);
    settle(0, 2);
    EXPECT_EQ(seenByB.received.size(), 4u) << "at 0 and 0.1 s, then 1.1 and 2.1 s";
    // A change goes at once.
    seenByB.received.clear();
    state.health = 42;
    settle(100, 1);
    settle(0, 2);
    ASSERT_EQ(seenByB.received.size(), 1u);
    EXPECT_EQ(seenByB.received[0], "0 false 42 from 1");

    // Someone joins: the next record goes, unchanged as it is, without waiting for the second's turn.
    settle(100, 3);
    seenByB.received.clear();
    Member& c = add("cid");
    enterRoom(c);
    NetView copyAtC;
    StateStream seenByC;
    c->registerView(copyAtC);
    copyAtC.viewId(own.viewId());
    copyAtC.addObserver(seenByC);
    settle(100, 2);
    settle(0, 2);
    ASSERT_FALSE(seenByC.received.empty());
    EXPECT_EQ(seenByC.received[0], "0 false 42 from 1");
}

TEST_F(MemoryHubTest, MasterLeavingSwitchesMasterBeforeTheLeaveNotice) {
    Member& a = add("ann");
    Member& b = add("bob");
    Member& c = add("cid");
    for (Member* m : {&a, &b, &c})
        enterRoom(*m);
    clearAll();

    // What the roster does on a departure: the member that is master at that moment refills.
    struct Roster : test::Recorder {
        NetClient* client = nullptr;
        void onMemberLeft(const NetMember& m) override {
            lines.push_back(
                fmt::format("member left {}, master now: {}", m.actorNumber, client->isMasterClient()));
        }
    } roster;
    roster.client = b.client.get();
    b->addListener(roster);

    a->leaveRoom();
    settle();
    EXPECT_EQ(a.recorder.take(), std::vector<std::string>{"left"});
    EXPECT_EQ(roster.take(), (std::vector<std::string>{"member left 1, master now: true", "master 2"}));
    EXPECT_EQ(c.recorder.take(), (std::vector<std::string>{"member left 1", "master 2"}));
    EXPECT_EQ(c->masterClient()->nickname, "bob");
    EXPECT_EQ(c->members().size(), 2u);
    EXPECT_TRUE(a->connected()) << "leaving the room keeps the connection";
}

TEST_F(MemoryHubTest, SceneLoadPausesDeliveryUntilTheNewSceneExists) {
    Member& a = add("ann");
    Member& b = add("bob");
    enterRoom(a);
    for (int id : {1, 1000, 999}) {
        a->raiseEvent(101, Value(id), {Receivers::others, EventCaching::addToRoomCache});
    }
    settle();

    // Bob's lobby loads the map as soon as it is in the room; the map's listener comes with the scene.
    std::vector<int> loads;
    test::Recorder lobby, match;
    struct Launcher : test::Recorder {
        NetClient* client = nullptr;
        void onJoinedRoom() override {
            Recorder::onJoinedRoom();
            client->loadScene(1);
        }
    } launcher;
    launcher.client = b.client.get();
    b->sceneLoader([&](int index) { loads.push_back(index); });
    b->addListener(launcher);
    enterRoom(b);
    a->raiseEvent(104, Value(5), {Receivers::all});  // live, while bob loads
    settle();
    EXPECT_EQ(loads, std::vector<int>{1});
    EXPECT_FALSE(b->messageQueueRunning());
    EXPECT_EQ(launcher.take(), (std::vector<std::string>{"connected", "joined"}));

    // The lobby goes, the map's components come, then the engine reports the scene built.
    b->removeListener(launcher);
    b->addListener(match);
    settle();
    EXPECT_TRUE(match.take().empty());
    b->sceneLoaded();
    settle();
    EXPECT_EQ(match.take(), (std::vector<std::string>{"event 101 from 1: 1", "event 101 from 1: 1000",
                                                      "event 101 from 1: 999", "event 104 from 1: 5"}));
}

TEST_F(MemoryHubTest, TheSharedClockAgreesAcrossMembersDespiteLatency) {
    hub.latencyMs(40);
    hub.advance(10'000);
    Member& a = add("ann");
    Member& b = add("bob");
    a->connect(NetSettings{});
    b->connect(NetSettings{});
    settle(10, 20);
    ASSERT_TRUE(a->connected());
    // The hub's clock is the service's: each member's estimate meets it exactly with symmetric delay.
    EXPECT_DOUBLE_EQ(a->serverTimeMs(), hub.nowMs());
    EXPECT_DOUBLE_EQ(b->serverTimeMs(), hub.nowMs());

    // "startTime" as the match sets it, read by a member that joins 100 s later.
    a->createRoom({}, RoomOptions{8});
    settle(10, 20);
    a->setRoomProperties(ValueTable{{"startTime", Value(a->serverTime())}});
    settle(10, 20);
    hub.advance(100'000);
    b->joinRandomRoom();
    settle(10, 20);
    ASSERT_TRUE(b->inRoom());
    const double start = *b->roomProperties().find("startTime")->as<double>();
    EXPECT_NEAR(b->serverTime() - start, 100.4, 1e-6);
}

TEST_F(MemoryHubTest, DroppedAndDisconnectedMembersAndVersionsApart) {
    Member& a = add("ann");
    Member& b = add("bob");
    Member& c = add("cid");
    Member& d = add("dan");
    d->gameVersion("2");
    for (Member* m : {&a, &b, &c, &d})
        enterRoom(*m);
    EXPECT_EQ(a->members().size(), 3u) << "another game version gets a room of its own";
    EXPECT_TRUE(d->isMasterClient());
    clearAll();

    hub.drop(*b.client);
    settle();
    EXPECT_EQ(b.recorder.take(), (std::vector<std::string>{"left", "disconnected timeout"}));
    EXPECT_EQ(a.recorder.take(), std::vector<std::string>{"member left 2"});
    EXPECT_FALSE(b->connected());

    EXPECT_FALSE(c->disconnectMember(1)) << "not the master";
    ASSERT_TRUE(a->disconnectMember(3));
    settle();
    EXPECT_EQ(c.recorder.take(),
              (std::vector<std::string>{"member left 2", "left", "disconnected kickedByMaster"}));
    EXPECT_EQ(a.recorder.take(), std::vector<std::string>{"member left 3"});
    EXPECT_EQ(hub.core().peerCount(), 2u);

    // Offline mode does not start over a live connection.
    a->offlineMode(true);
    EXPECT_FALSE(a->offlineMode());
    EXPECT_TRUE(logs.warned("offline mode cannot start"));

    // A reconnect after the drop works like the first connection.
    enterRoom(b);
    EXPECT_EQ(b->localActor(), 4);
}

TEST_F(MemoryHubTest, ConcurrentPropertyWritesEndTheSameEverywhere) {
    Member& a = add("ann");
    Member& b = add("bob");
    enterRoom(a);
    enterRoom(b);
    // Both write before either hears of the other: each sees its own value first, then the service's
    // order wins on both.
    a->setRoomProperties(ValueTable{{"k", Value(1)}});
    b->setRoomProperties(ValueTable{{"k", Value(2)}});
    EXPECT_EQ(*a->roomProperties().find("k"), Value(1));
    EXPECT_EQ(*b->roomProperties().find("k"), Value(2));
    settle();
    EXPECT_EQ(*a->roomProperties().find("k"), Value(2));
    EXPECT_EQ(*b->roomProperties().find("k"), Value(2));

    // With expected values the loser hears about it and nothing changes.
    a->setRoomProperties(ValueTable{{"k", Value(3)}}, ValueTable{{"k", Value(1)}});
    settle();
    EXPECT_EQ(*a->roomProperties().find("k"), Value(2));
    EXPECT_EQ(a.recorder.lines.back(),
              R"(properties refused: property "k" does not hold the expected value)");
}

/// Rooms whose rules refuse every write that touches the key "locked".
class RefusedWriteTest : public MemoryHubTest {
  protected:
    struct LockedKeyRules : RoomRules {
        Result<void> checkRoomProperties(const PropertyWrite& write) const override {
            return write.changes.contains("locked") ? Result<void>::failure("\"locked\" may not be written")
                                                    : Result<void>::success();
        }
    };
    static RoomCoreConfig withRules() {
        RoomCoreConfig config;
        config.rules = std::make_shared<LockedKeyRules>();
        return config;
    }
    RefusedWriteTest() : MemoryHubTest(withRules()) {}
};

TEST_F(RefusedWriteTest, TheWriterTakesTheRoomsValuesBack) {
    Member& a = add("ann");
    Member& b = add("bob");
    enterRoom(a);
    enterRoom(b);
    a->setRoomProperties(ValueTable{{"clock", Value(100.0)}, {"k", Value(1)}});
    settle();
    clearAll();

    // A refused write shows on the writer at once, as every write without expected values does; the
    // refusal takes it back to what the room holds, a key it added included, and says what changed.
    a->setRoomProperties(
        ValueTable{{"clock", Value(5.0)}, {"k", Value(2)}, {"new", Value(3)}, {"locked", Value(1)}});
    EXPECT_EQ(*a->roomProperties().find("clock"), Value(5.0));
    settle();
    const ValueTable room{{"clock", Value(100.0)}, {"k", Value(1)}};
    EXPECT_EQ(a->roomProperties(), room);
    EXPECT_EQ(b->roomProperties(), room);
    const std::vector<std::string> heard = a.recorder.take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], R"(room properties {"clock": 100d, "k": 1, "locked": nil, "new": nil})");
    EXPECT_EQ(heard[1], R"(properties refused: "locked" may not be written)");
    EXPECT_TRUE(b.recorder.take().empty());

    // Another member's write that the room took first is what the writer ends with; one of its own
    // sent after the refused one shows again when its echo comes.
    b->setRoomProperties(ValueTable{{"k", Value(5)}});
    a->setRoomProperties(ValueTable{{"k", Value(7)}, {"locked", Value(1)}});
    a->setRoomProperties(ValueTable{{"clock", Value(90.0)}});
    settle();
    const ValueTable after{{"clock", Value(90.0)}, {"k", Value(5)}};
    EXPECT_EQ(a->roomProperties(), after);
    EXPECT_EQ(b->roomProperties(), after);
}

}  // namespace
}  // namespace zt::net

namespace zt::net {
namespace {

TEST(DroppedMessages, CallsAndEventsTheTransportDidNotTakeReportFailureAndAreLoggedOnce) {
    zt::test::LogCapture logs;
    auto hub = std::make_unique<MemoryHub>();
    std::unique_ptr<NetClient> client = hub->makeClient("ann");
    test::Recorder recorder;
    client->addListener(recorder);
    auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            client->service();
    };
    client->connect(NetSettings{});
    settle();
    ASSERT_TRUE(client->createRoom());
    settle();
    ASSERT_TRUE(client->inRoom());
    NetView view;
    ASSERT_TRUE(client->allocateViewId(view));
    EXPECT_TRUE(client->raiseEvent(1, Value(1))) << "taken while the service is there";

    // The service is gone, and the client has not heard yet: nothing it sends goes anywhere.
    hub.reset();
    EXPECT_TRUE(client->inRoom());
    EXPECT_FALSE(client->raiseEvent(1, Value(2)));
    EXPECT_FALSE(view.rpc("getDamage", RpcTarget::owner, {Value(10), Value(1000)}));
    EXPECT_FALSE(client->setRoomProperties(ValueTable{{"k", Value(1)}}));
    EXPECT_EQ(std::count_if(logs.warnings.begin(), logs.warnings.end(),
                            [](const std::string& w) { return w.find("not sent") != std::string::npos; }),
              1)
        << "one line for the connection, not one per message";
    client->service();
    EXPECT_FALSE(client->connected());
}

}  // namespace
}  // namespace zt::net
