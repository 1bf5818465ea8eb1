// Clients on the UDP transport against a real room server process on loopback.
#include "platform/net/NetTestSupport.h"
#include "platform/net/native/EnetTransport.h"
#include "platform/sockets/EnetLibrary.h"
#include "support/ServerProcess.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace zt::net {
namespace {

using namespace std::chrono_literals;

/// One game process's connection: a client on the network transport and what it heard.
struct Member {
    // The nickname and game version are set before a test can call connect, and the recorder
    // listens from the start, so no notification of the connection is missed.
    explicit Member(std::string nickname, std::string version = "1")
        : client(std::make_unique<EnetTransport>()) {
        client.nickname(std::move(nickname));
        client.gameVersion(std::move(version));
        client.addListener(recorder);
    }
    NetClient client;
    test::Recorder recorder;
    // Lets a test write `ann->inRoom()` for the client and `ann.recorder` for what it heard.
    NetClient* operator->() { return &client; }
};

NetSettings loopback(uint16_t port) {
    NetSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    // Generous: a loaded machine running the tests under the sanitizers is slow to answer.
    s.connectTimeoutMs = 5000;
    // The time-out for silence on an established connection. The killed-server test passes 1500
    // through the fixture's connect instead, to notice the silence sooner.
    s.timeoutMs = 5000;
    return s;
}

/// Services every member until `done` holds or `limit` passes; whether it held.
bool serviceUntil(std::initializer_list<Member*> members, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = 5s) {
    // The deadline is fixed once on the steady clock, so a change of the system time neither
    // shortens nor stretches the wait.
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns true without
    // servicing anybody, and the effect of the last service round still counts even when time has
    // just run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUpAt) return false;
        // Clients make progress only inside service(), so whoever must send or receive for `done`
        // to hold has to be in the list.
        for (Member* m : members)
            m->client.service();
        // Gives the processor to the server process between rounds instead of spinning.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Compares whole lines, not parts of them, and leaves the recorder as it is, so the same line can
// be asked for again.
bool heard(const Member& m, std::string_view line) {
    return std::find(m.recorder.lines.begin(), m.recorder.lines.end(), line) != m.recorder.lines.end();
}

class EnetTransportTest : public testing::Test {
  protected:
    zt::test::LogCapture logs;

    // The default time-out is read from loopback(0), where the port plays no part because only
    // timeoutMs is taken from the result.
    void connect(zt::test::ServerProcess& server, std::initializer_list<Member*> members,
                 double timeoutMs = loopback(0).timeoutMs) {
        // Every connection is started first and then all are serviced together below, so the
        // members' handshakes overlap instead of running one after another.
        for (Member* m : members) {
            NetSettings settings = loopback(server.port());
            settings.timeoutMs = timeoutMs;
            ASSERT_TRUE(m->client.connect(settings));
        }
        ASSERT_TRUE(serviceUntil(members, [&] {
            return std::all_of(members.begin(), members.end(), [](Member* m) {
                return m->client.state() == ConnectionState::connectedToMaster;
            });
        })) << server.log();
    }
};

TEST_F(EnetTransportTest, MembersMeetInARoomAndTheServerRelaysEventsRecordsAndKicks) {
    zt::test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    Member ann("ann"), bob("bob");
    connect(server, {&ann, &bob});

    ASSERT_TRUE(
        ann->createRoom("arena", RoomOptions{.maxMembers = 8, .properties = {{"sceneIndex", Value(2)}}}));
    // The room must exist before bob asks for a random one, or there would be nothing for him to
    // join.
    ASSERT_TRUE(serviceUntil({&ann}, [&] { return ann->inRoom(); }));
    ASSERT_TRUE(bob->joinRandomRoom());
    // Waits for both ends: bob is in, and ann has been told. The line also pins bob's actor number
    // to 2, which the kick further down relies on.
    ASSERT_TRUE(serviceUntil({&ann, &bob}, [&] { return bob->inRoom() && heard(ann, "entered 2 bob"); }));
    EXPECT_EQ(*bob->roomProperties().find("sceneIndex"), Value(2));
    EXPECT_EQ(bob->masterClient()->actorNumber, 1);

    // A reliable event, both ways, with its real sender.
    ann->raiseEvent(11, Value(ValueArray{Value(7), Value(Vec3{1, 2, 3})}));
    // Ann created the room and is its master, so this event reaches her alone, with an empty
    // content.
    bob->raiseEvent(12, Value(), RaiseEventOptions{.receivers = Receivers::masterClient});
    // Both lists must be filled before the checks below read their first element.
    ASSERT_TRUE(serviceUntil({&ann, &bob},
                             [&] { return !bob.recorder.events.empty() && !ann.recorder.events.empty(); }));
    EXPECT_EQ(bob.recorder.events[0].code, 11);
    EXPECT_EQ(bob.recorder.events[0].senderActor, 1);
    EXPECT_EQ(bob.recorder.events[0].content, Value(ValueArray{Value(7), Value(Vec3{1, 2, 3})}));
    EXPECT_EQ(ann.recorder.events[0].code, 12);
    EXPECT_EQ(ann.recorder.events[0].senderActor, 2);

    // Stream records of ann's view reach bob's copy over the unreliable channel.
    struct Counter : NetObserver {
        int32_t value = 0;
        // Keeps each value that was read, in order of arrival, so the wait below can look at the
        // latest one.
        std::vector<int32_t> got;
        void writeStream(NetStreamWriter& w) override { w.write(value); }
        // Records nothing when the stream holds no readable int32_t, so a failed read cannot pass
        // for a value.
        void readStream(NetStreamReader& r, const NetStreamInfo&) override {
            if (auto v = r.read<int32_t>()) got.push_back(*v);
        }
    } mine, theirs;
    // The two views stand for one object in two processes: ann's client allocates the id, and
    // bob's copy is given the same id by hand, which is what ties ann's records to it.
    NetView fighter, copy;
    ASSERT_TRUE(ann->allocateViewId(fighter));
    fighter.addObserver(mine);
    bob->registerView(copy);
    copy.viewId(fighter.viewId());
    copy.addObserver(theirs);
    mine.value = 42;
    // Looks at the last value read rather than at a count, because an unreliable channel may lose
    // records.
    EXPECT_TRUE(serviceUntil({&ann, &bob}, [&] { return !theirs.got.empty() && theirs.got.back() == 42; }));

    // The master ends bob's connection: bob hears why.
    ASSERT_TRUE(ann->disconnectMember(2));
    ASSERT_TRUE(serviceUntil({&ann, &bob}, [&] {
        return bob->state() == ConnectionState::disconnected && heard(ann, "member left 2");
    }));
    EXPECT_EQ(bob->lastDisconnectCause(), DisconnectCause::kickedByMaster);

    EXPECT_GT(ann->transport()->stats().bytesIn, 0u);
    EXPECT_GT(ann->transport()->stats().bytesOut, 0u);
    // The server is stopped before its log is read: ann is still in the arena until then, and the
    // "room closed" line is among those expected. An exit status of 0 means it ended in order.
    EXPECT_EQ(server.stop(), 0);
    const std::string log = server.log();
    // The space after a peer number ends it, so "peer=1 " is not satisfied by a line about
    // peer=12.
    for (const char* line : {"connect peer=1 ", "connect peer=2 ", "room created room=arena",
                             "disconnect peer=2 ", "room closed room=arena"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
}

TEST_F(EnetTransportTest, RefusalsReachTheClientWithTheirCause) {
    struct Case {
        const char* what;
        std::string config;
        std::string version;
        DisconnectCause cause;
    };
    // Each case has one reason to be refused. In the first, the versions are "1" for the member
    // already there and "2" for the newcomer; in the second both have "1" and only the number of
    // connections stands in the way.
    const Case cases[] = {
        {"a game version the server does not serve", R"({"gameVersions": ["1"]})", "2",
         DisconnectCause::versionMismatch},
        {"a server already full", R"({"maxConnections": 1})", "1", DisconnectCause::serverFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh process for each case, since the configuration is handed over when the server
        // starts.
        zt::test::ServerProcess server({.config = c.config});
        ASSERT_TRUE(server.ok()) << server.error();
        Member first("first");
        // Must be connected before the second member tries: with maxConnections at 1 it takes the
        // only place.
        connect(server, {&first});
        Member refused("refused", c.version);
        // True means only that the attempt has begun. The refusal arrives later, through
        // service().
        ASSERT_TRUE(refused->connect(loopback(server.port())));
        ASSERT_TRUE(serviceUntil({&first, &refused},
                                 [&] { return refused->state() == ConnectionState::disconnected; }));
        EXPECT_EQ(refused->lastDisconnectCause(), c.cause);
        EXPECT_TRUE(first->connected()) << "a refusal touches nobody else";
        EXPECT_EQ(server.stop(), 0);
        // The server is expected to log the cause under the same name that toString gives the
        // client's value.
        EXPECT_NE(server.log().find(std::string("cause=") + std::string(toString(c.cause))),
                  std::string::npos)
            << server.log();
    }
}

/// A connection that speaks ENet but not our protocol: what a stranger or an old client could send.
class RawPeer {
  public:
    // The library is acquired in the initializer list, before the first ENet call in the body. As
    // the first member, the token is also released last, after the destructor has destroyed the
    // host.
    RawPeer(uint16_t port, uint32_t connectData) : _library(enet::acquireLibrary()) {
        // No address makes this a host that only connects out; it has room for one peer, and the
        // two zeros leave the bandwidth unlimited.
        _host = enet_host_create(nullptr, 1, enet::kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        // Only queues the connection request, with connectData travelling inside it. The handshake
        // proceeds when next() services the host.
        _peer = enet_host_connect(_host, &address, enet::kChannelCount, connectData);
    }
    // Destroying the host sends no disconnect, so the server is not told that this peer has gone.
    ~RawPeer() { enet_host_destroy(_host); }
    /// The next event within `limit`, or ENET_EVENT_TYPE_NONE.
    ENetEvent next(std::chrono::milliseconds limit = 3s) {
        ENetEvent event{};
        // ENet returns 0 when the time runs out and a negative number on failure; both become "no
        // event" here.
        if (enet_host_service(_host, &event, static_cast<enet_uint32>(limit.count())) <= 0)
            event.type = ENET_EVENT_TYPE_NONE;
        // The packet is freed before the event is returned, so callers may look at the type and
        // data but must not touch event.packet.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        return event;
    }
    void send(const Bytes& bytes, uint8_t channel) {
        enet_peer_send(_peer, channel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        // Puts the queued packet on the wire at once instead of waiting for the next call that
        // services the host.
        enet_host_flush(_host);
    }

  private:
    enet::LibraryToken _library;
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

TEST_F(EnetTransportTest, AStrangerOfAnotherProtocolOrWithGarbageHarmsNobody) {
    zt::test::ServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error();
    Member ann("ann"), bob("bob");
    // Ann and bob are the witnesses: they share a room throughout, and at the end it must still
    // work for both.
    connect(server, {&ann, &bob});
    ann->createRoom("arena");
    ASSERT_TRUE(serviceUntil({&ann}, [&] { return ann->inRoom(); }));
    bob->joinRoom("arena");
    ASSERT_TRUE(serviceUntil({&ann, &bob}, [&] { return bob->inRoom(); }));

    // Another protocol version is turned away at the connection request, with the cause.
    {
        RawPeer old(server.port(), static_cast<uint32_t>(kProtocolVersion + 1));
        ENetEvent event = old.next();
        // The handshake may complete before the server's disconnect arrives. The first event is
        // then a connect, and the refusal is the one after it.
        if (event.type == ENET_EVENT_TYPE_CONNECT) event = old.next();
        ASSERT_EQ(event.type, ENET_EVENT_TYPE_DISCONNECT);
        // The cause travels as the number in ENet's disconnect data, so even a peer that cannot
        // read our messages receives it.
        EXPECT_EQ(event.data, static_cast<uint32_t>(DisconnectCause::protocolMismatch));
    }
    // Garbage, a request before hello and a message over the size limit are dropped.
    {
        // With the right protocol version this peer gets past the connection request, but it never
        // sends a hello.
        RawPeer stranger(server.port(), static_cast<uint32_t>(kProtocolVersion));
        ASSERT_EQ(stranger.next().type, ENET_EVENT_TYPE_CONNECT);
        stranger.send(Bytes{0xc1, 0xff, 0x00, 0x13}, enet::kReliableChannel);
        // A well-formed request naming a room that exists, so it is not the content that keeps the
        // stranger out. The member count below shows that it had no effect.
        stranger.send(encodeRequest(JoinRoomRequest{"arena"}), enet::kStreamChannel);
        // One byte more than the decoder's limit, the smallest message that is too large.
        stranger.send(Bytes(DecodeLimits{}.maxBytes + 1, 0x90), enet::kReliableChannel);
        // Services the host for up to 300 ms so that the packets are delivered and the server has
        // time to handle them. Whatever event comes back does not matter.
        stranger.next(300ms);
    }
    ann->raiseEvent(7, Value("still here"));
    ASSERT_TRUE(serviceUntil({&ann, &bob}, [&] { return !bob.recorder.events.empty(); }));
    EXPECT_EQ(bob.recorder.events[0].content, Value("still here"));
    EXPECT_EQ(bob->members().size(), 2u) << "the stranger never entered the room";
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.log().find("cause=protocolMismatch"), std::string::npos) << server.log();
}

TEST_F(EnetTransportTest, TheEndOfTheServerReachesEveryMemberWithItsCause) {
    // Stopped by SIGTERM: every member is told, and the process ends well within two seconds.
    {
        zt::test::ServerProcess server;
        ASSERT_TRUE(server.ok()) << server.error();
        Member ann("ann"), bob("bob");
        connect(server, {&ann, &bob});
        ann->createRoom();
        ASSERT_TRUE(serviceUntil({&ann}, [&] { return ann->inRoom(); }));
        // Taken before the thread starts, so the two seconds cover the signal, the goodbyes and
        // the end of the process.
        const auto before = std::chrono::steady_clock::now();
        // The members keep servicing while the server says goodbye, as a game would.
        std::thread stopper([&] { EXPECT_EQ(server.signalAndWait(SIGTERM, 2s), std::optional<int>(0)); });
        // The result is kept instead of asserted here: a failing ASSERT returns from the test at
        // once, and destroying the thread before it is joined would terminate the whole test
        // program.
        const bool told = serviceUntil({&ann, &bob}, [&] {
            return ann->state() == ConnectionState::disconnected &&
                   bob->state() == ConnectionState::disconnected;
        });
        stopper.join();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
        ASSERT_TRUE(told);
        EXPECT_EQ(ann->lastDisconnectCause(), DisconnectCause::serverShutdown);
        EXPECT_EQ(bob->lastDisconnectCause(), DisconnectCause::serverShutdown);
        // Losing the server also takes ann out of her room, and she is notified of that as well as
        // of the disconnection.
        EXPECT_TRUE(heard(ann, "left"));
    }
    // Killed: nothing is said, and the members find out by the silence.
    {
        zt::test::ServerProcess server;
        ASSERT_TRUE(server.ok()) << server.error();
        Member ann("ann");
        // 1500 ms instead of the usual 5000, so that the silence is noticed well within the 6 s
        // wait below.
        connect(server, {&ann}, 1500);
        server.kill();
        ASSERT_TRUE(serviceUntil(
            {&ann}, [&] { return ann->state() == ConnectionState::disconnected; }, 6s));
        EXPECT_EQ(ann->lastDisconnectCause(), DisconnectCause::timeout);
        // Within the time-out and the server's ping interval of its last datagram, as the member
        // measured it (ENet alone took 1.1 to 1.9 times the time-out).
        const auto line = std::find_if(logs.lines.begin(), logs.lines.end(), [](const std::string& l) {
            return l.starts_with("net: the server has been silent for ");
        });
        // Without a matching line the iterator is the end, which must not be dereferenced below.
        ASSERT_NE(line, logs.lines.end());
        // Cuts off the fixed text and lets stoi read the digits up to the first other character. A
        // silence of 1800 ms passes; the bound is 2500.
        EXPECT_LE(std::stoi(line->substr(std::string_view("net: the server has been silent for ").size())),
                  1500 + 1000)
            << *line;
    }
}

TEST_F(EnetTransportTest, NobodyListeningEndsTheConnectAttemptAsFailed) {
    uint16_t freePort = 0;
    {
        zt::test::ServerProcess server;  // a port that was free a moment ago and is closed again
        ASSERT_TRUE(server.ok()) << server.error();
        // Read while the server is alive; the end of the block then destroys it, and the number
        // outlives it.
        freePort = server.port();
    }
    Member ann("ann");
    NetSettings settings = loopback(freePort);
    // Shorter than the 3 s wait below, so the client's own time-out ends the attempt. A connection
    // that never came about is reported as connectFailed, not as timeout.
    settings.connectTimeoutMs = 500;
    ASSERT_TRUE(ann->connect(settings));
    ASSERT_TRUE(serviceUntil(
        {&ann}, [&] { return ann->state() == ConnectionState::disconnected; }, 3s));
    EXPECT_EQ(ann->lastDisconnectCause(), DisconnectCause::connectFailed);
}

}  // namespace
}  // namespace zt::net
